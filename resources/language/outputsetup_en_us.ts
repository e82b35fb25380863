<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CrossOverBox</name>
    <message>
        <source>Crossover</source>
        <translation>Crossover</translation>
    </message>
    <message>
        <source>BUTTERWOTH</source>
        <translation>BUTTERWORTH</translation>
    </message>
</context>
<context>
    <name>FrequencyConfigBox</name>
    <message>
        <source>HP Freq</source>
        <translation>HP Freq</translation>
    </message>
    <message>
        <source>LP Freq</source>
        <translation>LP Freq</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>Slope</translation>
    </message>
</context>
<context>
    <name>GainConfigPanel</name>
    <message>
        <source>PHASE</source>
        <translation>PHASE</translation>
    </message>
    <message>
        <source>MUTE</source>
        <translation>MUTE</translation>
    </message>
    <message>
        <source>Delay unit</source>
        <translation>Delay unit</translation>
    </message>
</context>
<context>
    <name>VolumeBox</name>
    <message>
        <source>IN VOL</source>
        <translation>IN VOL</translation>
    </message>
    <message>
        <source>OUT VOL</source>
        <translation>OUT VOL</translation>
    </message>
</context>
<context>
    <name>OutputConfigBox</name>
    <message>
        <source>SW CONTROL</source>
        <translation>SW CONTROL</translation>
    </message>
    <message>
        <source>Copy settings to ...</source>
        <translation>Copy settings to ...</translation>
    </message>
</context>
<context>
    <name>OutputConfigPanel</name>
    <message>
        <source>Copy settings of %1 to ...</source>
        <translation>Copy settings of %1 to ...</translation>
    </message>
</context>
<context>
    <name>CopyTargetsContent</name>
    <message>
        <source>Copies EQ, crossover, bypass, gain, mute, phase and delay. The speaker role stays.</source>
        <translation>Copies EQ, crossover, bypass, gain, mute, phase and delay. The speaker role stays.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DelayGroupPage</name>
    <message>
        <source>GROUP %1</source>
        <translation>GROUP %1</translation>
    </message>
    <message>
        <source>Distances ...</source>
        <translation>Distances ...</translation>
    </message>
</context>
<context>
    <name>DistancesContent</name>
    <message>
        <source>Distance from each speaker to the listening position. The farthest speaker gets no delay; an empty field keeps the delay (linked outputs move along).</source>
        <translation>Distance from each speaker to the listening position. The farthest speaker gets no delay; an empty field keeps the delay (linked outputs move along).</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <source>cm</source>
        <translation>cm</translation>
    </message>
    <message>
        <source>inch</source>
        <translation>inch</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>%1 (limit)</source>
        <translation>%1 (limit)</translation>
    </message>
    <message>
        <source>Time Alignment from Distances</source>
        <translation>Time Alignment from Distances</translation>
    </message>
    <message>
        <source>Time Alignment</source>
        <translation>Time Alignment</translation>
    </message>
</context>
</TS>
