<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DevSourceSelector</name>
    <message>
        <source>HIGH-IN</source>
        <translation>HIGH-IN</translation>
    </message>
    <message>
        <source>AUX</source>
        <translation>AUX</translation>
    </message>
    <message>
        <source>LOW-IN</source>
        <translation>LOW-IN</translation>
    </message>
    <message>
        <source>SPDIF</source>
        <translation>SPDIF</translation>
    </message>
    <message>
        <source>BT</source>
        <translation>BT</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>DSD</source>
        <translation>DSD</translation>
    </message>
</context>
<context>
    <name>SubMixPanel</name>
    <message>
        <source>MIX SOURCE</source>
        <translation>MIX SOURCE</translation>
    </message>
    <message>
        <source>HIGH-IN</source>
        <translation>HIGH-IN</translation>
    </message>
    <message>
        <source>AUX</source>
        <translation>AUX</translation>
    </message>
    <message>
        <source>LOW-IN</source>
        <translation>LOW-IN</translation>
    </message>
    <message>
        <source>BT</source>
        <translation>BT</translation>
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
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>30%</source>
        <translation>30%</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>80%</source>
        <translation>80%</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
</context>
<context>
    <name>InputCfgTitle</name>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>BT IN</source>
        <translation>BT IN</translation>
    </message>
    <message>
        <source>SPDIF IN</source>
        <translation>SPDIF IN</translation>
    </message>
    <message>
        <source>USB IN</source>
        <translation>USB IN</translation>
    </message>
    <message>
        <source>DSD IN</source>
        <translation>DSD IN</translation>
    </message>
    <message>
        <source>AUX</source>
        <translation>AUX</translation>
    </message>
    <message>
        <source>LOW IN</source>
        <translation>LOW IN</translation>
    </message>
    <message>
        <source>HIGH IN</source>
        <translation>HIGH IN</translation>
    </message>
</context>
<context>
    <name>MicConfPanel</name>
    <message>
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>Mic Volume</source>
        <translation>Mic Volume</translation>
    </message>
    <message>
        <source>Echo Volume</source>
        <translation>Echo Volume</translation>
    </message>
    <message>
        <source>Treble Volume</source>
        <translation>Treble Volume</translation>
    </message>
    <message>
        <source>Bass Volume</source>
        <translation>Bass Volume</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
</context>
<context>
    <name>MicEQPanel</name>
    <message>
        <source>MIC EQ</source>
        <translation>MIC EQ</translation>
    </message>
    <message>
        <source>FREQ</source>
        <translation>FREQ</translation>
    </message>
    <message>
        <source>GAIN</source>
        <translation>GAIN</translation>
    </message>
    <message>
        <source>QS</source>
        <translation>QS</translation>
    </message>
</context>
</TS>
