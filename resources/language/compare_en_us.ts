<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CompareWindow</name>
    <message numerus="yes"><source>Compare with Amplifier: %n difference(s)</source><translation><numerusform>Compare with Amplifier: %n difference</numerusform><numerusform>Compare with Amplifier: %n differences</numerusform></translation></message>
</context>
</TS>
