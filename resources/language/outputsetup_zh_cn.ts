<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CrossOverBox</name>
    <message>
        <source>Crossover</source>
        <translation>分频</translation>
    </message>
</context>
<context>
    <name>FrequencyConfigBox</name>
    <message>
        <source>HP Freq</source>
        <translation>高通频率</translation>
    </message>
    <message>
        <source>LP Freq</source>
        <translation>低通频率</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>斜率</translation>
    </message>
</context>
</TS>
