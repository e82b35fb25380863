<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TitleBar</name>
    <message><source>NOT CONFIRMED</source><translation>未确认</translation></message>
    <message><source>The amplifier has not confirmed some values. Click to see them.</source><translation>功放尚未确认部分数值。点击查看。</translation></message>
</context>
<context>
    <name>UnconfirmedList</name>
    <message><source>The amplifier has not confirmed these values:</source><translation>功放尚未确认以下数值：</translation></message>
    <message><source>Send Again</source><translation>重新发送</translation></message>
    <message><source>Take the Amplifier's Values</source><translation>采用功放的数值</translation></message>
    <message><source>%1: not confirmed</source><translation>%1：未确认</translation></message>
    <message><source>The amplifier could not be read: its values were not taken.</source><translation>无法读取功放：未采用其数值。</translation></message>
    <message><source>Not confirmed</source><translation>未确认</translation></message>
</context>
<context>
    <name>DSPDevice</name>
    <message><source>Sub mix</source><translation>子混音</translation></message>
    <message><source>Microphone</source><translation>麦克风</translation></message>
    <message><source>Microphone filter %1</source><translation>麦克风滤波器 %1</translation></message>
    <message><source>Command %1</source><translation>命令 %1</translation></message>
</context>
<context>
    <name>ImageDevice</name>
    <message><source>%1 gain %2 dB</source><translation>%1 增益 %2 dB</translation></message>
    <message><source>%1 delay %2 ms</source><translation>%1 延时 %2 ms</translation></message>
    <message><source>%1 phase %2°</source><translation>%1 相位 %2°</translation></message>
    <message><source>%1 on</source><translation>%1 开启</translation></message>
    <message><source>%1 off</source><translation>%1 关闭</translation></message>
    <message><source>%1 EQ bypass on</source><translation>%1 EQ 旁通开启</translation></message>
    <message><source>%1 EQ bypass off</source><translation>%1 EQ 旁通关闭</translation></message>
    <message><source>Volume %1 dB, main volume %2 dB</source><translation>音量 %1 dB，主音量 %2 dB</translation></message>
    <message><source>%1 input %2 level %3 dB</source><translation>%1 输入%2 电平 %3 dB</translation></message>
    <message><source>%1 inputs</source><translation>%1 输入</translation></message>
    <message><source>%1 high pass</source><translation>%1 高通</translation></message>
    <message><source>%1 low pass</source><translation>%1 低通</translation></message>
    <message><source>%1 band %2</source><translation>%1 频段%2</translation></message>
    <message><source>%1 %2 Hz %3 dB</source><translation>%1 %2 Hz %3 dB</translation></message>
    <message><source>%1 speaker type</source><translation>%1 喇叭类型</translation></message>
    <message><source>Relays</source><translation>继电器</translation></message>
    <message><source>Source</source><translation>音源</translation></message>
    <message><source>Source priority</source><translation>音源优先级</translation></message>
    <message><source>Remote time</source><translation>遥控时间</translation></message>
</context>
</TS>
