<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MeasurementFlows</name>
    <message><source>Measurement</source><translation>测量</translation></message>
    <message><source>Select an output first.</source><translation>请先选择一个输出。</translation></message>
    <message><source>%1 was not read. %2
Nothing was changed.</source><translation>未能读取 %1。%2
未做任何更改。</translation></message>
    <message><source>Measurements (*.txt *.csv *.frd);;All files (*)</source><translation>测量文件 (*.txt *.csv *.frd);;所有文件 (*)</translation></message>
    <message><source>Import Measurement ...</source><translation>导入测量 ...</translation></message>
    <message><source>Target File ...</source><translation>目标文件 ...</translation></message>
    <message><source>There is no measurement for this output.</source><translation>此输出没有测量数据。</translation></message>
    <message><source>The fit was made for another output: nothing was changed.</source><translation>该拟合属于另一个输出：未做任何更改。</translation></message>
    <message><source>The fit changes no band: nothing was sent.</source><translation>拟合没有改变任何频段：未发送任何内容。</translation></message>
    <message><source>Auto EQ %1</source><translation>自动EQ %1</translation></message>
    <message><source>Sending the bands to the amplifier ...</source><translation>正在向功放发送频段 ...</translation></message>
    <message><source>The amplifier did not confirm every band. It may not hold the fitted values: choose Reload in the File menu to see what it holds.</source><translation>功放未确认所有频段，可能未保存拟合值：请在“文件”菜单中选择“重新加载”查看功放中的数值。</translation></message>
    <message numerus="yes"><source>%1: %n bands set; %2</source><translation><numerusform>%1：已设置 %n 个频段；%2</numerusform></translation></message>
    <message><source>; over %1-%2 %3 → %4 dB</source><translation>；%1-%2 范围内 %3 → %4 dB</translation></message>
</context>
<context>
    <name>MeasurementBar</name>
    <message><source>Measurement:</source><translation>测量：</translation></message>
    <message><source>0 dB at the mean of</source><translation>0 dB 取平均范围</translation></message>
    <message><source>Hz</source><translation>Hz</translation></message>
    <message><source>Shift</source><translation>偏移</translation></message>
    <message><source>Target</source><translation>目标</translation></message>
    <message><source>Auto EQ ...</source><translation>自动EQ ...</translation></message>
    <message><source>Clear</source><translation>清除</translation></message>
    <message><source>Target File ...</source><translation>目标文件 ...</translation></message>
</context>
<context>
    <name>AutoEQDialog</name>
    <message><source>Select an output first.</source><translation>请先选择一个输出。</translation></message>
    <message><source>Auto EQ</source><translation>自动EQ</translation></message>
    <message><source>Import a measurement for %1 first (File menu, "Import Measurement ...").</source><translation>请先为 %1 导入测量（“文件”菜单，“导入测量 ...”）。</translation></message>
    <message><source>Auto EQ %1</source><translation>自动EQ %1</translation></message>
    <message><source>None</source><translation>无</translation></message>
    <message><source>1/%1 octave</source><translation>1/%1 倍频程</translation></message>
    <message><source>From</source><translation>起始</translation></message>
    <message><source>To</source><translation>终止</translation></message>
    <message><source>Largest boost</source><translation>最大提升</translation></message>
    <message><source>Largest cut</source><translation>最大衰减</translation></message>
    <message><source>Smoothing</source><translation>平滑</translation></message>
    <message><source>Target</source><translation>目标</translation></message>
    <message><source>GEQ mode: only the gains are fitted.</source><translation>GEQ 模式：只拟合增益。</translation></message>
    <message><source>Preview</source><translation>预览</translation></message>
    <message><source>Apply</source><translation>应用</translation></message>
    <message><source>Close</source><translation>关闭</translation></message>
    <message><source>The settings changed: preview again to see the fit.</source><translation>设置已更改：请重新预览以查看拟合。</translation></message>
    <message><source>Also change the bands already set</source><translation>也更改已设置的频段</translation></message>
    <message><source>Most bands to use</source><translation>最多使用的频段数</translation></message>
    <message><source>Every band is set: tick the box above to let the fit change them.</source><translation>所有频段都已设置：勾选上面的选项以允许拟合更改它们。</translation></message>
    <message><source>Bands the fit may set: %1</source><translation>拟合可设置的频段：%1</translation></message>
    <message><source>RMS %1</source><translation>%1（均方根）</translation></message>
    <message><source>No band changes.</source><translation>没有频段更改。</translation></message>
    <message numerus="yes"><source>%n bands change: %1.</source><translation><numerusform>%n 个频段将更改：%1。</numerusform></translation></message>
</context>
<context>
    <name>eqwin</name>
    <message><source>Measured: %1   Target: %2</source><translation>测量：%1   目标：%2</translation></message>
    <message><source>Dotted: Auto EQ preview</source><translation>点线：自动EQ预览</translation></message>
</context>
<context>
    <name>TitleBar</name>
    <message><source>Import Measurement ...</source><translation>导入测量 ...</translation></message>
    <message><source>Clear Measurement</source><translation>清除测量</translation></message>
    <message><source>Auto EQ ...</source><translation>自动EQ ...</translation></message>
</context>
</TS>
