<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>EditMenu</name>
    <message>
        <source>Parameters that differ between the tool and the amplifier: %1</source>
        <translation>工具与功放不同的参数：%1</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>撤销 %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>重做 %1</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Store as A</source>
        <translation>存为 A</translation>
    </message>
    <message>
        <source>Store as B</source>
        <translation>存为 B</translation>
    </message>
    <message>
        <source>Switch to A</source>
        <translation>切换到 A</translation>
    </message>
    <message>
        <source>Switch to B</source>
        <translation>切换到 B</translation>
    </message>
    <message>
        <source>Compare with Amplifier ...</source>
        <translation>与功放比较 ...</translation>
    </message>
    <message>
        <source>Compare with Amplifier</source>
        <translation>与功放比较</translation>
    </message>
    <message>
        <source>Send the tool's values</source>
        <translation>发送本工具的参数</translation>
    </message>
    <message>
        <source>Take the amplifier's values</source>
        <translation>采用功放的参数</translation>
    </message>
    <message>
        <source>Reading the amplifier failed. Check the USB connection and try again.</source>
        <translation>读取功放失败。请检查USB连接后重试。</translation>
    </message>
    <message>
        <source>The amplifier holds the tool's values: no difference.</source>
        <translation>功放的参数与本工具一致：没有差异。</translation>
    </message>
    <message>
        <source>History ...</source>
        <translation>历史记录 ...</translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
</context>
<context>
    <name>TuningSlots</name>
    <message>
        <source>Switch to A</source>
        <translation>切换到 A</translation>
    </message>
    <message>
        <source>Switch to B</source>
        <translation>切换到 B</translation>
    </message>
    <message>
        <source>%1: tool %2, amplifier %3</source>
        <translation>%1：工具 %2，功放 %3</translation>
    </message>
</context>
<context>
    <name>DataManager</name>
    <message>
        <source>Gain %1</source>
        <translation>增益 %1</translation>
    </message>
    <message>
        <source>Mute %1</source>
        <translation>静音 %1</translation>
    </message>
    <message>
        <source>Delay %1</source>
        <translation>延时 %1</translation>
    </message>
    <message>
        <source>Phase %1</source>
        <translation>相位 %1</translation>
    </message>
    <message>
        <source>Bypass %1</source>
        <translation>直通 %1</translation>
    </message>
    <message>
        <source>SW Control %1</source>
        <translation>低音控制 %1</translation>
    </message>
    <message>
        <source>Delay Group</source>
        <translation>延时组</translation>
    </message>
    <message>
        <source>Copy Settings</source>
        <translation>复制设置</translation>
    </message>
    <message>
        <source>Filter Import</source>
        <translation>导入滤波器</translation>
    </message>
    <message>
        <source>Reset EQ</source>
        <translation>重置EQ</translation>
    </message>
    <message>
        <source>Input Level %1</source>
        <translation>输入电平 %1</translation>
    </message>
    <message>
        <source>Input Mask %1</source>
        <translation>输入选择 %1</translation>
    </message>
    <message>
        <source>Input Relay</source>
        <translation>输入继电器</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>音源</translation>
    </message>
    <message>
        <source>Source Priority</source>
        <translation>音源优先级</translation>
    </message>
    <message>
        <source>Sub Mix</source>
        <translation>低音混合</translation>
    </message>
    <message>
        <source>Main Volume</source>
        <translation>主音量</translation>
    </message>
    <message>
        <source>Source Volume</source>
        <translation>音源音量</translation>
    </message>
    <message>
        <source>Remote Time</source>
        <translation>遥控时间</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Microphone EQ</source>
        <translation>麦克风EQ</translation>
    </message>
    <message>
        <source>High-Pass %1</source>
        <translation>高通 %1</translation>
    </message>
    <message>
        <source>Low-Pass %1</source>
        <translation>低通 %1</translation>
    </message>
    <message>
        <source>EQ Band %1 %2</source>
        <translation>EQ 第%1段 %2</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>增益</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>频率</translation>
    </message>
    <message>
        <source>Q</source>
        <translation>Q值</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>斜率</translation>
    </message>
    <message>
        <source>On</source>
        <translation>开关</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Scene Recall %1</source>
        <translation>调用场景 %1</translation>
    </message>
    <message>
        <source>Scene Import</source>
        <translation>导入场景</translation>
    </message>
    <message>
        <source>Factory Reset</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
    <message>
        <source>Take Amplifier Values</source>
        <translation>采用功放的数值</translation>
    </message>
</context>
<context>
    <name>EditHistory</name>
    <message>
        <source>Reconnect</source>
        <translation>重新连接</translation>
    </message>
    <message>
        <source>%1 %2 → %3</source>
        <translation>%1 %2 → %3</translation>
    </message>
</context>
<context>
    <name>HistoryList</name>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>No amplifier is connected: the history cannot move it.</source>
        <translation>未连接功放：无法按历史记录移动。</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
</context>
</TS>
