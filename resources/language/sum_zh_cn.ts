<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MeasurementBar</name>
    <message><source>Sum</source><translation>求和</translation></message>
    <message><source>The predicted sum of the shown outputs with measurements</source><translation>显示的有测量的输出的预测叠加</translation></message>
    <message><source>Largest dip in the crossover region afterwards: %1 dB</source><translation>更改后分频区最大凹陷：%1 dB</translation></message>
</context>
<context>
    <name>SumPreview</name>
    <message><source>Sum: show two measured outputs</source><translation>求和：请显示两个有测量的输出</translation></message>
    <message><source>Sum: needs phase (%1 has none)</source><translation>求和：需要相位（%1 没有）</translation></message>
    <message><source>Sum: the outputs do not overlap</source><translation>求和：各输出没有重叠</translation></message>
    <message><source>Sum: no crossover dip</source><translation>求和：分频区无凹陷</translation></message>
    <message><source>Sum: %1 dB at %2</source><translation>求和：%2 处 %1 dB</translation></message>
    <message><source>Invert %1</source><translation>反相 %1</translation></message>
    <message><source>Delay %1 to %2 ms</source><translation>%1 延时改为 %2 ms</translation></message>
</context>
</TS>
