<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>SceneFlows</name>
    <message>
        <source>Refresh parameter failed !</source>
        <translation>Refresh parameter failed !</translation>
    </message>
    <message>
        <source>Load default scene %1 failed !</source>
        <translation>Load default scene %1 failed !</translation>
    </message>
    <message>
        <source>Loading default scene ...</source>
        <translation>Loading default scene ...</translation>
    </message>
    <message>
        <source>Select a scene ...</source>
        <translation>Select a scene ...</translation>
    </message>
    <message>
        <source>Save scene %1 as default successful !</source>
        <translation>Save scene %1 as default successful !</translation>
    </message>
    <message>
        <source>Failed to save scene %1 as default !</source>
        <translation>Failed to save scene %1 as default !</translation>
    </message>
    <message>
        <source>Deleting default scene ...</source>
        <translation>Deleting default scene ...</translation>
    </message>
    <message>
        <source>Delete default sence successfully !</source>
        <translation>Delete default scene successfully!</translation>
    </message>
    <message>
        <source>Delete default sence failed !</source>
        <translation>Delete default scene failed!</translation>
    </message>
    <message>
        <source>Import to scene ...</source>
        <translation>Import to scene ...</translation>
    </message>
    <message>
        <source>Select scene file ...</source>
        <translation>Select scene file ...</translation>
    </message>
    <message>
        <source>Write data to scene %1 ...</source>
        <translation>Write data to scene %1 ...</translation>
    </message>
    <message>
        <source>Write data to scene %1 success !</source>
        <translation>Write data to scene %1 success !</translation>
    </message>
    <message>
        <source>Write data to scene %1 failed !</source>
        <translation>Write data to scene %1 failed !</translation>
    </message>
    <message>
        <source>Refresh parameter ...</source>
        <translation>Refresh parameter ...</translation>
    </message>
    <message>
        <source>Select a scene file to import ...</source>
        <translation>Select a scene file to import ...</translation>
    </message>
    <message>
        <source>The selected file is invalid!</source>
        <translation>The selected file is invalid!</translation>
    </message>
    <message>
        <source>Importing scene file ...</source>
        <translation>Importing scene file ...</translation>
    </message>
    <message>
        <source>Scene file imported successfully!</source>
        <translation>Scene file imported successfully!</translation>
    </message>
    <message>
        <source>Scene file imported failed!</source>
        <translation>Scene file imported failed!</translation>
    </message>
    <message>
        <source>Select a file to save scene ...</source>
        <translation>Select a file to save scene ...</translation>
    </message>
    <message>
        <source>Reading scene %1 from device ...</source>
        <translation>Reading scene %1 from device ...</translation>
    </message>
    <message>
        <source>Write scene %1 to file ...</source>
        <translation>Write scene %1 to file ...</translation>
    </message>
    <message>
        <source>Write scene %1 to file successful !</source>
        <translation>Write scene %1 to file successful !</translation>
    </message>
    <message>
        <source>Write scene %1 to file failed !</source>
        <translation>Write scene %1 to file failed !</translation>
    </message>
    <message>
        <source>Writing current scene configuration to file...</source>
        <translation>Writing current scene configuration to file...</translation>
    </message>
    <message>
        <source>Save the current scene configuration to the file successfully!</source>
        <translation>Save the current scene configuration to the file successfully!</translation>
    </message>
    <message>
        <source>Save the current scene configuration to the file failed!</source>
        <translation>Save the current scene configuration to the file failed!</translation>
    </message>
    <message>
        <source>Select scene files ...</source>
        <translation>Select scene files ...</translation>
    </message>
    <message>
        <source>Import scene finished !</source>
        <translation>Import scene finished !</translation>
    </message>
    <message>
        <source>No valid scene !</source>
        <translation>No valid scene !</translation>
    </message>
    <message>
        <source>Select a directory to save scene ...</source>
        <translation>Select a directory to save scene ...</translation>
    </message>
    <message>
        <source>Read scene %1 ...</source>
        <translation>Read scene %1 ...</translation>
    </message>
    <message>
        <source>Read scene %1 failed !</source>
        <translation>Read scene %1 failed !</translation>
    </message>
    <message>
        <source>Export scene finished !</source>
        <translation>Export scene finished !</translation>
    </message>
</context>
<context>
    <name>ReadWriteOptionBox</name>
    <message>
        <source>POS</source>
        <translation>POS</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Dsp disconnect</source>
        <translation>Dsp disconnect</translation>
    </message>
    <message>
        <source>Save scene %1?</source>
        <translation>Save scene %1?</translation>
    </message>
    <message>
        <source>Saving ... %1%</source>
        <translation>Saving ... %1%</translation>
    </message>
    <message>
        <source>Failed to save current configuration !</source>
        <translation>Failed to save current configuration !</translation>
    </message>
    <message>
        <source>Read scene %1?</source>
        <translation>Read scene %1?</translation>
    </message>
    <message>
        <source>Loading ...</source>
        <translation>Loading ...</translation>
    </message>
    <message>
        <source>Delete scene %1?</source>
        <translation>Delete scene %1?</translation>
    </message>
    <message>
        <source>Delete sence %1 ...</source>
        <translation>Delete scene %1 ...</translation>
    </message>
    <message>
        <source>Delete sence %1 successfully !</source>
        <translation>Delete scene %1 successfully!</translation>
    </message>
    <message>
        <source>Delete sence %1 failed !</source>
        <translation>Delete scene %1 failed!</translation>
    </message>
</context>
<context>
    <name>SceneFileSelctor</name>
    <message>
        <source>POS%1</source>
        <translation>POS%1</translation>
    </message>
    <message>
        <source>Look up ...</source>
        <translation>Look up ...</translation>
    </message>
    <message>
        <source>Select sence files ...</source>
        <translation>Select scene files ...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Select scene files ...</source>
        <translation>Select scene files ...</translation>
    </message>
    <message>
        <source>Invalid scene file !</source>
        <translation>Invalid scene file !</translation>
    </message>
</context>
<context>
    <name>SceneSelector</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Scene %1</source>
        <translation>Scene %1</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
</context>
</TS>
