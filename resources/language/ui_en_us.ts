<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TitleBar</name>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>MIC</source>
        <translation>MIC</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>RTA</source>
        <translation>RTA</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priority</translation>
    </message>
    <message>
        <source>DEVICE CONNECTED</source>
        <translation>DEVICE CONNECTED</translation>
    </message>
    <message>
        <source>DEVICE DISCONNECTED</source>
        <translation>DEVICE DISCONNECTED</translation>
    </message>
    <message>
        <source>HIGH-IN</source>
        <translation>HIGH-IN</translation>
    </message>
    <message>
        <source>LOW-IN</source>
        <translation>LOW-IN</translation>
    </message>
    <message>
        <source>AUX</source>
        <translation>AUX</translation>
    </message>
    <message>
        <source>SPDIF</source>
        <translation>SPDIF</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>DSD</source>
        <translation>DSD</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Firmware Upgrade</source>
        <translation>Firmware Upgrade</translation>
    </message>
    <message>
        <source>Remote Firmware Upgrade</source>
        <translation>Remote Firmware Upgrade</translation>
    </message>
    <message>
        <source>Remout</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>Factory Reset</source>
        <translation>Factory Reset</translation>
    </message>
    <message>
        <source>Load Default Scene</source>
        <translation>Load Default Scene</translation>
    </message>
    <message>
        <source>Save As Default Scene</source>
        <translation>Save As Default Scene</translation>
    </message>
    <message>
        <source>Delete Default Scene</source>
        <translation>Delete Default Scene</translation>
    </message>
    <message>
        <source>Load Scene From File</source>
        <translation>Load Scene From File</translation>
    </message>
    <message>
        <source>Save Scene To File</source>
        <translation>Save Scene To File</translation>
    </message>
    <message>
        <source>Load Whole Scene</source>
        <translation>Load Whole Scene</translation>
    </message>
    <message>
        <source>Save Whole Scene</source>
        <translation>Save Whole Scene</translation>
    </message>
</context>
<context>
    <name>WndTitleBar</name>
    <message>
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Equipment mismatch</source>
        <translation>Equipment mismatch</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>Save to scene ...</source>
        <translation>Save to scene ...</translation>
    </message>
    <message>
        <source>The scene has not been saved. If you exit, you will lose the current scene data. Do you want to exit?</source>
        <translation>The scene has not been saved. If you exit, you will lose the current scene data. Do you want to exit?</translation>
    </message>
</context>
</TS>
