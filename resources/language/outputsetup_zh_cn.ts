<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CrossOverBox</name>
    <message>
        <source>Crossover</source>
        <translation>分频</translation>
    </message>
    <message>
        <source>BUTTERWOTH</source>
        <translation>BUTTERWORTH</translation>
    </message>
</context>
<context>
    <name>FrequencyConfigBox</name>
    <message>
        <source>HP Freq</source>
        <translation>高通频率</translation>
    </message>
    <message>
        <source>LP Freq</source>
        <translation>低通频率</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>斜率</translation>
    </message>
</context>
<context>
    <name>GainConfigPanel</name>
    <message>
        <source>PHASE</source>
        <translation>相位</translation>
    </message>
    <message>
        <source>MUTE</source>
        <translation>静音</translation>
    </message>
    <message>
        <source>Delay unit</source>
        <translation>延时单位</translation>
    </message>
</context>
<context>
    <name>VolumeBox</name>
    <message>
        <source>IN VOL</source>
        <translation>输入音量</translation>
    </message>
    <message>
        <source>OUT VOL</source>
        <translation>输出音量</translation>
    </message>
</context>
<context>
    <name>OutputConfigBox</name>
    <message>
        <source>SW CONTROL</source>
        <translation>低音控制</translation>
    </message>
    <message>
        <source>Copy settings to ...</source>
        <translation>复制设置到 ...</translation>
    </message>
</context>
<context>
    <name>OutputConfigPanel</name>
    <message>
        <source>Copy settings of %1 to ...</source>
        <translation>复制 %1 的设置到 ...</translation>
    </message>
</context>
<context>
    <name>CopyTargetsContent</name>
    <message>
        <source>Copies EQ, crossover, bypass, gain, mute, phase and delay. The speaker role stays.</source>
        <translation>复制均衡、分频、旁通、增益、静音、相位和延时。扬声器角色保持不变。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>DelayGroupPage</name>
    <message>
        <source>GROUP %1</source>
        <translation>分组 %1</translation>
    </message>
    <message>
        <source>Distances ...</source>
        <translation>距离 ...</translation>
    </message>
</context>
<context>
    <name>DistancesContent</name>
    <message>
        <source>Distance from each speaker to the listening position. The farthest speaker gets no delay; an empty field keeps the delay (linked outputs move along).</source>
        <translation>每个扬声器到聆听位置的距离。最远的扬声器不加延时；留空的输出保持原延时（链接的输出随之移动）。</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>m</source>
        <translation>米</translation>
    </message>
    <message>
        <source>cm</source>
        <translation>厘米</translation>
    </message>
    <message>
        <source>inch</source>
        <translation>英寸</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>温度</translation>
    </message>
    <message>
        <source>%1 (limit)</source>
        <translation>%1 (上限)</translation>
    </message>
    <message>
        <source>Time Alignment from Distances</source>
        <translation>按距离对齐时间</translation>
    </message>
    <message>
        <source>Time Alignment</source>
        <translation>时间对齐</translation>
    </message>
</context>
</TS>
