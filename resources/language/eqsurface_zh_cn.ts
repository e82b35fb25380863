<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>EQWaveControler</name>
    <message><source>Bypass</source><translation>直通</translation></message>
    <message><source>Reset</source><translation>复位</translation></message>
</context>
<context>
    <name>EQdBRule</name>
    <message><source>Type</source><translation>类型</translation></message>
    <message><source>dB</source><translation>dB</translation></message>
    <message><source>Freq</source><translation>频率</translation></message>
    <message><source>Q</source><translation>Q</translation></message>
</context>
<context>
    <name>TitleBar</name>
    <message><source>Import EQ Filters ...</source><translation>导入EQ滤波器 ...</translation></message>
    <message><source>Export EQ Filters ...</source><translation>导出EQ滤波器 ...</translation></message>
</context>
<context>
    <name>EQFilterFlows</name>
    <message><source>EQ filter text (*.txt);;All files (*)</source><translation>EQ滤波器文本 (*.txt);;所有文件 (*)</translation></message>
    <message><source>EQ Filters</source><translation>EQ滤波器</translation></message>
    <message><source>Select an output first.</source><translation>请先选择一个输出通道。</translation></message>
    <message><source>EQ filters cannot be imported in GEQ mode: its bands keep fixed frequencies.</source><translation>GEQ模式下不能导入EQ滤波器：其频段频率固定。</translation></message>
    <message><source>Import EQ Filters ...</source><translation>导入EQ滤波器 ...</translation></message>
    <message><source>Export EQ Filters ...</source><translation>导出EQ滤波器 ...</translation></message>
    <message><source>No amplifier is connected: nothing was changed.</source><translation>未连接功放：未做任何更改。</translation></message>
    <message><source>The EQ of %1 is bypassed: switch the bypass off first. Nothing was changed.</source><translation>%1 的EQ处于直通状态：请先关闭直通。未做任何更改。</translation></message>
    <message><source>%1 is too large for an EQ filter list: nothing was changed.</source><translation>%1 过大，不是EQ滤波器列表：未做任何更改。</translation></message>
    <message><source>%1 cannot be read: nothing was changed.</source><translation>无法读取 %1：未做任何更改。</translation></message>
    <message><source>No peaking filter found in %1: nothing was changed.</source><translation>%1 中没有峰值滤波器：未做任何更改。</translation></message>
    <message numerus="yes"><source>%n filters of other types or unreadable lines</source><translation><numerusform>%n 个其他类型的滤波器或无法读取的行</numerusform></translation></message>
    <message><source>%1 has no enabled peaking band: no file was written.</source><translation>%1 没有已启用的峰值频段：未写入文件。</translation></message>
    <message><source>EQ of output %1</source><translation>输出 %1 的EQ</translation></message>
    <message><source>%1 could not be written.</source><translation>无法写入 %1。</translation></message>
    <message numerus="yes"><source>%n filters of %1 written to %2.</source><translation><numerusform>已将 %1 的 %n 个滤波器写入 %2。</numerusform></translation></message>
</context>
<context>
    <name>EQFilterText</name>
    <message numerus="yes"><source> and %n more</source><translation><numerusform>，另有 %n 项</numerusform></translation></message>
    <message><source>%1 at line %2</source><translation>第 %2 行的 %1</translation></message>
    <message><source>frequency %1 Hz at line %2 set to %3 Hz</source><translation>第 %2 行的频率 %1 Hz 设为 %3 Hz</translation></message>
    <message><source>gain %1 dB at line %2 set to %3 dB</source><translation>第 %2 行的增益 %1 dB 设为 %3 dB</translation></message>
    <message><source>Q %1 at line %2 set to %3</source><translation>第 %2 行的Q值 %1 设为 %3</translation></message>
    <message><source>unreadable line %1</source><translation>无法读取的第 %1 行</translation></message>
    <message numerus="yes"><source>Imported %n filters</source><translation><numerusform>已导入 %n 个滤波器</numerusform></translation></message>
    <message numerus="yes"><source>, %n skipped: </source><translation><numerusform>，跳过 %n 个：</numerusform></translation></message>
    <message numerus="yes"><source>%n filters from line %1 on left out: the amplifier has %2 bands</source><translation><numerusform>从第 %1 行起的 %n 个滤波器未导入：功放只有 %2 个频段</numerusform></translation></message>
    <message><source>Limited: </source><translation>已限幅：</translation></message>
    <message><source>Bands %1 to %2 set flat</source><translation>频段 %1 至 %2 已设为平直</translation></message>
    <message><source>Preamp %1 dB at line %2 not applied</source><translation>第 %2 行的前级增益 %1 dB 未应用</translation></message>
</context>
</TS>
