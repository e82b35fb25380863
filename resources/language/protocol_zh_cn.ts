<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ParamTable</name>
    <message>
        <source>Source volume</source>
        <translation>音源音量</translation>
    </message>
    <message>
        <source>Main volume</source>
        <translation>主音量</translation>
    </message>
    <message>
        <source>Source volume switch</source>
        <translation>音源音量开关</translation>
    </message>
    <message>
        <source>Main volume switch</source>
        <translation>主音量开关</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>音源</translation>
    </message>
    <message>
        <source>Source priority</source>
        <translation>音源优先级</translation>
    </message>
    <message>
        <source>Remote time</source>
        <translation>遥控时间</translation>
    </message>
    <message>
        <source>relay</source>
        <translation>继电器</translation>
    </message>
    <message>
        <source>gain</source>
        <translation>增益</translation>
    </message>
    <message>
        <source>delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>phase</source>
        <translation>相位</translation>
    </message>
    <message>
        <source>output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>EQ bypass</source>
        <translation>EQ 直通</translation>
    </message>
    <message>
        <source>speaker role</source>
        <translation>喇叭位置</translation>
    </message>
    <message>
        <source>speaker extra</source>
        <translation>喇叭附加值</translation>
    </message>
    <message>
        <source>level</source>
        <translation>电平</translation>
    </message>
    <message>
        <source>routed</source>
        <translation>接入</translation>
    </message>
    <message>
        <source>on</source>
        <translation>开</translation>
    </message>
    <message>
        <source>frequency</source>
        <translation>频率</translation>
    </message>
    <message>
        <source>Q</source>
        <translation>Q 值</translation>
    </message>
    <message>
        <source>type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>slope</source>
        <translation>斜率</translation>
    </message>
    <message>
        <source>characteristic</source>
        <translation>特性</translation>
    </message>
    <message>
        <source>Sub mix</source>
        <translation>子混音</translation>
    </message>
    <message>
        <source>Sub mix channel</source>
        <translation>子混音通道</translation>
    </message>
    <message>
        <source>Sub mix gain</source>
        <translation>子混音增益</translation>
    </message>
    <message>
        <source>Sub mix word 4</source>
        <translation>子混音字 4</translation>
    </message>
    <message>
        <source>Sub mix word 5</source>
        <translation>子混音字 5</translation>
    </message>
    <message>
        <source>Sub mix word 6</source>
        <translation>子混音字 6</translation>
    </message>
    <message>
        <source>Sub mix word 7</source>
        <translation>子混音字 7</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Microphone volume</source>
        <translation>麦克风音量</translation>
    </message>
    <message>
        <source>Microphone echo</source>
        <translation>麦克风回声</translation>
    </message>
    <message>
        <source>Microphone treble</source>
        <translation>麦克风高音</translation>
    </message>
    <message>
        <source>Microphone bass</source>
        <translation>麦克风低音</translation>
    </message>
    <message>
        <source>CH%1</source>
        <translation>通道%1</translation>
    </message>
    <message>
        <source>Butterworth</source>
        <translation>巴特沃斯</translation>
    </message>
    <message>
        <source>Bessel</source>
        <translation>贝塞尔</translation>
    </message>
    <message>
        <source>Linkwitz</source>
        <translation>林克维茨</translation>
    </message>
    <message>
        <source>%1 dB</source>
        <translation>%1 dB</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 毫秒</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>off</source>
        <translation>关</translation>
    </message>
    <message>
        <source>%1 dB/oct</source>
        <translation>%1 dB/oct</translation>
    </message>
    <message>
        <source>high-pass</source>
        <translation>高通</translation>
    </message>
    <message>
        <source>low-pass</source>
        <translation>低通</translation>
    </message>
    <message>
        <source>Input %1 relay</source>
        <translation>输入 %1 继电器</translation>
    </message>
    <message>
        <source>%1 EQ band %2 %3</source>
        <translation>%1 EQ 频段 %2 %3</translation>
    </message>
    <message>
        <source>%1 %2 input %3 %4</source>
        <translation>%1 %2 输入 %3 %4</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>Microphone high-pass</source>
        <translation>麦克风高通</translation>
    </message>
    <message>
        <source>Microphone low-pass</source>
        <translation>麦克风低通</translation>
    </message>
    <message>
        <source>Microphone EQ band %1</source>
        <translation>麦克风 EQ 频段 %1</translation>
    </message>
</context>
</TS>
