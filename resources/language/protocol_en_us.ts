<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ParamTable</name>
    <message>
        <source>Source volume</source>
        <translation>Source volume</translation>
    </message>
    <message>
        <source>Main volume</source>
        <translation>Main volume</translation>
    </message>
    <message>
        <source>Source volume switch</source>
        <translation>Source volume switch</translation>
    </message>
    <message>
        <source>Main volume switch</source>
        <translation>Main volume switch</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Source priority</source>
        <translation>Source priority</translation>
    </message>
    <message>
        <source>Remote time</source>
        <translation>Remote time</translation>
    </message>
    <message>
        <source>relay</source>
        <translation>relay</translation>
    </message>
    <message>
        <source>gain</source>
        <translation>gain</translation>
    </message>
    <message>
        <source>delay</source>
        <translation>delay</translation>
    </message>
    <message>
        <source>phase</source>
        <translation>phase</translation>
    </message>
    <message>
        <source>output</source>
        <translation>output</translation>
    </message>
    <message>
        <source>EQ bypass</source>
        <translation>EQ bypass</translation>
    </message>
    <message>
        <source>speaker role</source>
        <translation>speaker role</translation>
    </message>
    <message>
        <source>speaker extra</source>
        <translation>speaker extra</translation>
    </message>
    <message>
        <source>level</source>
        <translation>level</translation>
    </message>
    <message>
        <source>routed</source>
        <translation>routed</translation>
    </message>
    <message>
        <source>on</source>
        <translation>on</translation>
    </message>
    <message>
        <source>frequency</source>
        <translation>frequency</translation>
    </message>
    <message>
        <source>Q</source>
        <translation>Q</translation>
    </message>
    <message>
        <source>type</source>
        <translation>type</translation>
    </message>
    <message>
        <source>slope</source>
        <translation>slope</translation>
    </message>
    <message>
        <source>characteristic</source>
        <translation>characteristic</translation>
    </message>
    <message>
        <source>Sub mix</source>
        <translation>Sub mix</translation>
    </message>
    <message>
        <source>Sub mix channel</source>
        <translation>Sub mix channel</translation>
    </message>
    <message>
        <source>Sub mix gain</source>
        <translation>Sub mix gain</translation>
    </message>
    <message>
        <source>Sub mix word 4</source>
        <translation>Sub mix word 4</translation>
    </message>
    <message>
        <source>Sub mix word 5</source>
        <translation>Sub mix word 5</translation>
    </message>
    <message>
        <source>Sub mix word 6</source>
        <translation>Sub mix word 6</translation>
    </message>
    <message>
        <source>Sub mix word 7</source>
        <translation>Sub mix word 7</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Microphone volume</source>
        <translation>Microphone volume</translation>
    </message>
    <message>
        <source>Microphone echo</source>
        <translation>Microphone echo</translation>
    </message>
    <message>
        <source>Microphone treble</source>
        <translation>Microphone treble</translation>
    </message>
    <message>
        <source>Microphone bass</source>
        <translation>Microphone bass</translation>
    </message>
    <message>
        <source>CH%1</source>
        <translation>CH%1</translation>
    </message>
    <message>
        <source>Butterworth</source>
        <translation>Butterworth</translation>
    </message>
    <message>
        <source>Bessel</source>
        <translation>Bessel</translation>
    </message>
    <message>
        <source>Linkwitz</source>
        <translation>Linkwitz</translation>
    </message>
    <message>
        <source>%1 dB</source>
        <translation>%1 dB</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>off</source>
        <translation>off</translation>
    </message>
    <message>
        <source>%1 dB/oct</source>
        <translation>%1 dB/oct</translation>
    </message>
    <message>
        <source>high-pass</source>
        <translation>high-pass</translation>
    </message>
    <message>
        <source>low-pass</source>
        <translation>low-pass</translation>
    </message>
    <message>
        <source>Input %1 relay</source>
        <translation>Input %1 relay</translation>
    </message>
    <message>
        <source>%1 EQ band %2 %3</source>
        <translation>%1 EQ band %2 %3</translation>
    </message>
    <message>
        <source>%1 %2 input %3 %4</source>
        <translation>%1 %2 input %3 %4</translation>
    </message>
    <message>
        <source>left</source>
        <translation>left</translation>
    </message>
    <message>
        <source>right</source>
        <translation>right</translation>
    </message>
    <message>
        <source>Microphone high-pass</source>
        <translation>Microphone high-pass</translation>
    </message>
    <message>
        <source>Microphone low-pass</source>
        <translation>Microphone low-pass</translation>
    </message>
    <message>
        <source>Microphone EQ band %1</source>
        <translation>Microphone EQ band %1</translation>
    </message>
</context>
</TS>
