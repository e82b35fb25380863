<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>PC SW Version: %1</source>
        <translation>PC SW Version: %1</translation>
    </message>
    <message>
        <source>Built in %1</source>
        <translation>Built in %1</translation>
    </message>
    <message>
        <source>Norvik DSP Audio</source>
        <translation>Norvik DSP Audio</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>StartPanel</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>%1
IN: %2 Channels OUT: %3 Cannels
32Bit Resolution %4KHz samping</source>
        <translation>%1
IN: %2 Channels OUT: %3 Channels
32Bit Resolution %4kHz sampling</translation>
    </message>
</context>
</TS>
