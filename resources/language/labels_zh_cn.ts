<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CrossOverBox</name>
    <message><source>HP</source><translation>高通</translation></message>
    <message><source>LP</source><translation>低通</translation></message>
    <message><source>OFF</source><translation>关</translation></message>
    <message><source>BP</source><translation>带通</translation></message>
</context>
<context>
    <name>EQWaveControler</name>
    <message><source>CH%1</source><translation>通道%1</translation></message>
    <message><source>PEQ</source><translation>参量EQ</translation></message>
    <message><source>GEQ</source><translation>图示EQ</translation></message>
</context>
<context>
    <name>WaveSwitchBox</name>
    <message><source>CH</source><translation>通道</translation></message>
    <message><source>DISPLAY</source><translation>显示</translation></message>
    <message><source>CH%1</source><translation>通道%1</translation></message>
</context>
<context>
    <name>OutputConfigBox</name>
    <message><source>CH0%1</source><translation>通道0%1</translation></message>
    <message><source>CH%1</source><translation>通道%1</translation></message>
</context>
<context>
    <name>CopyTargetsContent</name>
    <message><source>CH0%1</source><translation>通道0%1</translation></message>
    <message><source>CH%1</source><translation>通道%1</translation></message>
</context>
<context>
    <name>DataManager</name>
    <message><source>CH%1</source><translation>通道%1</translation></message>
</context>
<context>
    <name>DelayUnit</name>
    <message><source>ms</source><translation>毫秒</translation></message>
    <message><source>cm</source><translation>厘米</translation></message>
    <message><source>inch</source><translation>英寸</translation></message>
</context>
<context>
    <name>EQFilterFlows</name>
    <message><source>CH%1</source><translation>通道%1</translation></message>
    <message><source>Sending the filters to the amplifier ...</source><translation>正在将滤波器发送到功放 ...</translation></message>
    <message><source>all</source><translation>全部</translation></message>
    <message><source>the outputs</source><translation>各输出通道</translation></message>
    <message><source>Bands not confirmed by the amplifier: %1 of %2. They may not hold the imported values. Import the file again, or choose Reload in the File menu to see what the amplifier holds.</source><translation>功放未确认的频段：%2 的 %1。这些频段可能未保存导入的值。请重新导入文件，或在“文件”菜单中选择“重新加载”查看功放中的数值。</translation></message>
</context>
<context>
    <name>DSPDevice</name>
    <message><source>another program</source><translation>其他程序</translation></message>
    <message><source>The amplifier is in use by %1.
It connects by itself as soon as that program lets it go.</source><translation>功放正被 %1 使用。
该程序释放功放后将自动连接。</translation></message>
</context>
</TS>
