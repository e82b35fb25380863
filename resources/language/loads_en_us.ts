<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DSPDevice</name>
    <message>
        <source>Reading the device information failed. Check the USB connection, then choose Reload in the File menu.</source>
        <translation>Reading the device information failed. Check the USB connection, then choose Reload in the File menu.</translation>
    </message>
    <message>
        <source>Loading the parameters failed. Check the USB connection, then choose Reload in the File menu.</source>
        <translation>Loading the parameters failed. Check the USB connection, then choose Reload in the File menu.</translation>
    </message>
    <message>
        <source>Loading the sub mix and microphone settings failed. Check the USB connection, then choose Reload in the File menu.</source>
        <translation>Loading the sub mix and microphone settings failed. Check the USB connection, then choose Reload in the File menu.</translation>
    </message>
    <message>
        <source>Reading the product model failed. Check the USB connection, then choose Reload in the File menu.</source>
        <translation>Reading the product model failed. Check the USB connection, then choose Reload in the File menu.</translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>Reload</source>
        <translation>Reload</translation>
    </message>
</context>
<context>
    <name>UserPrompt</name>
    <message>
        <source>Another operation is still running. Please try again when it has finished.</source>
        <translation>Another operation is still running. Please try again when it has finished.</translation>
    </message>
</context>
</TS>
