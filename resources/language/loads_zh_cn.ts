<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DSPDevice</name>
    <message>
        <source>Reading the device information failed. Check the USB connection, then choose Reload in the File menu.</source>
        <translation>读取设备信息失败。请检查USB连接，然后在“文件”菜单中选择“重新加载”。</translation>
    </message>
    <message>
        <source>Loading the parameters failed. Check the USB connection, then choose Reload in the File menu.</source>
        <translation>加载参数失败。请检查USB连接，然后在“文件”菜单中选择“重新加载”。</translation>
    </message>
    <message>
        <source>Loading the sub mix and microphone settings failed. Check the USB connection, then choose Reload in the File menu.</source>
        <translation>加载低音混合和麦克风设置失败。请检查USB连接，然后在“文件”菜单中选择“重新加载”。</translation>
    </message>
    <message>
        <source>Reading the product model failed. Check the USB connection, then choose Reload in the File menu.</source>
        <translation>读取产品型号失败。请检查USB连接，然后在“文件”菜单中选择“重新加载”。</translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
</context>
<context>
    <name>UserPrompt</name>
    <message>
        <source>Another operation is still running. Please try again when it has finished.</source>
        <translation>另一项操作仍在进行中，请在其完成后再试。</translation>
    </message>
</context>
</TS>
