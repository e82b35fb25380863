<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DSPDevice</name>
    <message>
        <source>Data error, please re-burn the firmware!</source>
        <translation>Data error, please re-burn the firmware!</translation>
    </message>
    <message>
        <source>Upgrade timeout, please re-plug the USB, and then try to upgrade again!</source>
        <translation>Upgrade timeout, please re-plug the USB, and then try to upgrade again!</translation>
    </message>
    <message>
        <source>Loading ... %1%</source>
        <translation>Loading ... %1%</translation>
    </message>
    <message>
        <source>Reading ... %1%</source>
        <translation>Reading ... %1%</translation>
    </message>
    <message>
        <source>Writing ... %1%</source>
        <translation>Writing ... %1%</translation>
    </message>
    <message>
        <source>Sending app ... %1%</source>
        <translation>Sending app ... %1%</translation>
    </message>
    <message>
        <source>Sending Remote app ... %1%</source>
        <translation>Sending Remote app ... %1%</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Upgrading</translation>
    </message>
    <message>
        <source>Send request failed !</source>
        <translation>Send request failed !</translation>
    </message>
    <message>
        <source>Read data failed !</source>
        <translation>Read data failed !</translation>
    </message>
    <message>
        <source>Write data failed !</source>
        <translation>Write data failed !</translation>
    </message>
    <message>
        <source>The device will be restored to the factory settings and all configurations will be erased. Do you want to continue?</source>
        <translation>The device will be restored to the factory settings and all configurations will be erased. Do you want to continue?</translation>
    </message>
    <message>
        <source>Factory reset failed !</source>
        <translation>Factory reset failed !</translation>
    </message>
    <message>
        <source>Factory reseting, please wait ...</source>
        <translation>Factory resetting, please wait ...</translation>
    </message>
    <message>
        <source>Factory reset success !</source>
        <translation>Factory reset success !</translation>
    </message>
    <message>
        <source>Select a upgrade file ...</source>
        <translation>Select a upgrade file ...</translation>
    </message>
    <message>
        <source>Invaid package ! Please select the correct upgrade file</source>
        <translation>Invalid package! Please select the correct upgrade file</translation>
    </message>
    <message>
        <source>Invaid package ! continue?</source>
        <translation>Invalid package! Continue?</translation>
    </message>
    <message>
        <source>Device will reboot and enter upgrade process! Do you want continue ?</source>
        <translation>Device will reboot and enter upgrade process! Do you want to continue?</translation>
    </message>
    <message>
        <source>Prepare for upgrade ...</source>
        <translation>Prepare for upgrade ...</translation>
    </message>
    <message>
        <source>Reset device ...</source>
        <translation>Reset device ...</translation>
    </message>
    <message>
        <source>Reset DSP failed !</source>
        <translation>Reset DSP failed !</translation>
    </message>
    <message>
        <source>Waiting device ready to upgrade ...</source>
        <translation>Waiting device ready to upgrade ...</translation>
    </message>
    <message>
        <source>Prepare upgrading, app size:%1 ...</source>
        <translation>Prepare upgrading, app size:%1 ...</translation>
    </message>
    <message>
        <source>Upgrade failed, recived crc(%1), need(%2) !</source>
        <translation>Upgrade failed, received crc(%1), need(%2)!</translation>
    </message>
    <message>
        <source>Upgrade success!</source>
        <translation>Upgrade success!</translation>
    </message>
    <message>
        <source>Upgrade timeout, please re-plug the USB, and then try again!</source>
        <translation>Upgrade timeout, please re-plug the USB, and then try again!</translation>
    </message>
    <message>
        <source>Upgrade failed, please re-plug the USB, and then try again!</source>
        <translation>Upgrade failed, please re-plug the USB, and then try again!</translation>
    </message>
    <message>
        <source>Select a Remote upgrade file ...</source>
        <translation>Select a Remote upgrade file ...</translation>
    </message>
    <message>
        <source>Remote Device will reboot and enter upgrade process! Do you want continue ?</source>
        <translation>Remote device will reboot and enter upgrade process! Do you want to continue?</translation>
    </message>
    <message>
        <source>Prepare for remote upgrade ...</source>
        <translation>Prepare for remote upgrade ...</translation>
    </message>
    <message>
        <source>Prepare Remote upgrading, app size:%1 ...</source>
        <translation>Prepare Remote upgrading, app size:%1 ...</translation>
    </message>
    <message>
        <source>Remote upgrade failed, recived crc(%1), need(%2) !</source>
        <translation>Remote upgrade failed, received crc(%1), need(%2)!</translation>
    </message>
    <message>
        <source>Remote upgrade success!</source>
        <translation>Remote upgrade success!</translation>
    </message>
    <message>
        <source>Remote upgrade timeout, please re-plug the USB, and then try again!</source>
        <translation>Remote upgrade timeout, please re-plug the USB, and then try again!</translation>
    </message>
    <message>
        <source>Remote upgrade failed, please re-plug the USB, and then try again!</source>
        <translation>Remote upgrade failed, please re-plug the USB, and then try again!</translation>
    </message>
</context>
<context>
    <name>I16O16Param</name>
    <message>
        <source>DSP Version: </source>
        <translation>DSP Version: </translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation>disconnected</translation>
    </message>
</context>
<context>
    <name>I8O12Param</name>
    <message>
        <source>DSP Version: </source>
        <translation>DSP Version: </translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation>disconnected</translation>
    </message>
</context>
</TS>
