<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MeasurementBar</name>
    <message><source>Sum</source><translation>Sum</translation></message>
    <message><source>The predicted sum of the shown outputs with measurements</source><translation>The predicted sum of the shown outputs with measurements</translation></message>
    <message><source>Largest dip in the crossover region afterwards: %1 dB</source><translation>Largest dip in the crossover region afterwards: %1 dB</translation></message>
</context>
<context>
    <name>SumPreview</name>
    <message><source>Sum: show two measured outputs</source><translation>Sum: show two measured outputs</translation></message>
    <message><source>Sum: needs phase (%1 has none)</source><translation>Sum: needs phase (%1 has none)</translation></message>
    <message><source>Sum: the outputs do not overlap</source><translation>Sum: the outputs do not overlap</translation></message>
    <message><source>Sum: no crossover dip</source><translation>Sum: no crossover dip</translation></message>
    <message><source>Sum: %1 dB at %2</source><translation>Sum: %1 dB at %2</translation></message>
    <message><source>Invert %1</source><translation>Invert %1</translation></message>
    <message><source>Delay %1 to %2 ms</source><translation>Delay %1 to %2 ms</translation></message>
</context>
</TS>
