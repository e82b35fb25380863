<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CrossOverBox</name>
    <message>
        <source>Crossover</source>
        <translation>Crossover</translation>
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
</TS>
