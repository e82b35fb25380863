<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TuningDifference</name>
    <message><source>CH%1</source><translation>通道%1</translation></message>
    <message><source>write a scene</source><translation>写入场景</translation></message>
    <message><source>%1 values no live command sets</source><translation>%1 中实时命令无法设置的值</translation></message>
    <message><source>Scene reserved word</source><translation>场景保留字</translation></message>
    <message><source>Default scene position</source><translation>默认场景位置</translation></message>
    <message><source>set the default scene</source><translation>设置默认场景</translation></message>
    <message><source>Stored scenes</source><translation>已存场景</translation></message>
    <message><source>write or delete a scene</source><translation>写入或删除场景</translation></message>
    <message><source>Product code</source><translation>产品代码</translation></message>
    <message><source>set by the amplifier only</source><translation>仅由功放设置</translation></message>
    <message><source>Firmware version</source><translation>固件版本</translation></message>
    <message><source>a firmware upgrade</source><translation>固件升级</translation></message>
    <message><source>Device block values no live command sets</source><translation>设备块中实时命令无法设置的值</translation></message>
    <message><source>Sub-mix block values no live command sets</source><translation>子混音块中实时命令无法设置的值</translation></message>
    <message><source>The tunings are of different amplifier families</source><translation>两组参数属于不同的功放系列</translation></message>
</context>
<context>
    <name>DataManager</name>
    <message><source>%1: tool %2, amplifier %3</source><translation>%1：工具 %2，功放 %3</translation></message>
    <message><source>%1 differs: %2</source><translation>%1 不同：%2</translation></message>
</context>
<context>
    <name>CompareWindow</name>
    <message><source>Send All</source><translation>全部发送</translation></message>
    <message><source>Take All</source><translation>全部采用</translation></message>
    <message><source>Send: the amplifier takes the tool's value. Take: the tool takes the amplifier's.</source><translation>发送：功放采用工具的值。采用：工具采用功放的值。</translation></message>
    <message><source>Parameter</source><translation>参数</translation></message>
    <message><source>Tool</source><translation>工具</translation></message>
    <message><source>Amplifier</source><translation>功放</translation></message>
    <message><source>Sub mix and microphone</source><translation>子混音和麦克风</translation></message>
    <message><source>Device</source><translation>设备</translation></message>
    <message><source>Not set by live commands</source><translation>实时命令无法设置</translation></message>
    <message><source>Send</source><translation>发送</translation></message>
    <message><source>Take</source><translation>采用</translation></message>
    <message><source>Compare with Amplifier: the values are no longer at hand</source><translation>与功放比较：这些值已不可用</translation></message>
    <message numerus="yes"><source>Compare with Amplifier: %n difference(s)</source><translation><numerusform>与功放比较：%n 处不同</numerusform></translation></message>
</context>
<context>
    <name>TuningSlots</name>
    <message><source>Copy A to B</source><translation>复制 A 到 B</translation></message>
    <message><source>Copy B to A</source><translation>复制 B 到 A</translation></message>
    <message><source>The A/B slots were kept for an amplifier of this model with the same stored scenes. Send them to the amplifier now connected?</source><translation>A/B 存储槽是为同型号、存有相同场景的功放保存的。要发送到当前连接的功放吗？</translation></message>
</context>
<context>
    <name>EditMenu</name>
    <message><source>Copy A to B</source><translation>复制 A 到 B</translation></message>
    <message><source>Copy B to A</source><translation>复制 B 到 A</translation></message>
</context>
</TS>
