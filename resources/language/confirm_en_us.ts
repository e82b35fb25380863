<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TitleBar</name>
    <message><source>NOT CONFIRMED</source><translation>NOT CONFIRMED</translation></message>
    <message><source>The amplifier has not confirmed some values. Click to see them.</source><translation>The amplifier has not confirmed some values. Click to see them.</translation></message>
</context>
<context>
    <name>UnconfirmedList</name>
    <message><source>The amplifier has not confirmed these values:</source><translation>The amplifier has not confirmed these values:</translation></message>
    <message><source>Send Again</source><translation>Send Again</translation></message>
    <message><source>Take the Amplifier's Values</source><translation>Take the Amplifier's Values</translation></message>
    <message><source>%1: not confirmed</source><translation>%1: not confirmed</translation></message>
    <message><source>The amplifier could not be read: its values were not taken.</source><translation>The amplifier could not be read: its values were not taken.</translation></message>
    <message><source>Not confirmed</source><translation>Not confirmed</translation></message>
</context>
<context>
    <name>DSPDevice</name>
    <message><source>Sub mix</source><translation>Sub mix</translation></message>
    <message><source>Microphone</source><translation>Microphone</translation></message>
    <message><source>Microphone filter %1</source><translation>Microphone filter %1</translation></message>
    <message><source>Command %1</source><translation>Command %1</translation></message>
</context>
<context>
    <name>ImageDevice</name>
    <message><source>%1 gain %2 dB</source><translation>%1 gain %2 dB</translation></message>
    <message><source>%1 delay %2 ms</source><translation>%1 delay %2 ms</translation></message>
    <message><source>%1 phase %2°</source><translation>%1 phase %2°</translation></message>
    <message><source>%1 on</source><translation>%1 on</translation></message>
    <message><source>%1 off</source><translation>%1 off</translation></message>
    <message><source>%1 EQ bypass on</source><translation>%1 EQ bypass on</translation></message>
    <message><source>%1 EQ bypass off</source><translation>%1 EQ bypass off</translation></message>
    <message><source>Volume %1 dB, main volume %2 dB</source><translation>Volume %1 dB, main volume %2 dB</translation></message>
    <message><source>%1 input %2 level %3 dB</source><translation>%1 input %2 level %3 dB</translation></message>
    <message><source>%1 inputs</source><translation>%1 inputs</translation></message>
    <message><source>%1 high pass</source><translation>%1 high pass</translation></message>
    <message><source>%1 low pass</source><translation>%1 low pass</translation></message>
    <message><source>%1 band %2</source><translation>%1 band %2</translation></message>
    <message><source>%1 %2 Hz %3 dB</source><translation>%1 %2 Hz %3 dB</translation></message>
    <message><source>%1 speaker type</source><translation>%1 speaker type</translation></message>
    <message><source>Relays</source><translation>Relays</translation></message>
    <message><source>Source</source><translation>Source</translation></message>
    <message><source>Source priority</source><translation>Source priority</translation></message>
    <message><source>Remote time</source><translation>Remote time</translation></message>
</context>
</TS>
