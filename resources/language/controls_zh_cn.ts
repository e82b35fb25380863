<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>PC SW Version: %1</source>
        <translation>PC 软件版本：%1</translation>
    </message>
    <message>
        <source>Built in %1</source>
        <translation>构建于 %1</translation>
    </message>
    <message>
        <source>Norvik DSP Audio</source>
        <translation>Norvik DSP 音频</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>StartPanel</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>%1
IN: %2 Channels OUT: %3 Cannels
32Bit Resolution %4KHz samping</source>
        <translation>%1
输入：%2 通道 输出：%3 通道
32 位分辨率 %4KHz 采样</translation>
    </message>
</context>
</TS>
