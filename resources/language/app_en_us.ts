<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DelayCloser</name>
    <message>
        <source>Warning!!!</source>
        <translation>Warning!!!</translation>
    </message>
    <message>
        <source>The program has been opened, please check!</source>
        <translation>The program has been opened, please check!</translation>
    </message>
</context>
</TS>
