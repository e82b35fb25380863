<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>EQMeasurement</name>
    <message><source>Line %1: %2</source><translation>第 %1 行：%2</translation></message>
    <message><source>The file is larger than 16 MB.</source><translation>文件大于 16 MB。</translation></message>
    <message><source>the line is not text.</source><translation>该行不是文本。</translation></message>
    <message><source>expected a frequency and a level, separated by a tab, blank, comma or semicolon.</source><translation>应为频率和电平，以制表符、空格、逗号或分号分隔。</translation></message>
    <message><source>the number of columns differs from the lines before.</source><translation>列数与前面的行不同。</translation></message>
    <message><source>the frequency must be above 0 Hz.</source><translation>频率必须大于 0 Hz。</translation></message>
    <message><source>the frequency is not above the one before.</source><translation>频率不大于前一行的频率。</translation></message>
    <message><source>the value is out of range.</source><translation>数值超出范围。</translation></message>
    <message><source>the file has more than 200000 points.</source><translation>文件超过 200000 个点。</translation></message>
    <message><source>The file holds fewer than two measurement points.</source><translation>文件中的测量点少于两个。</translation></message>
    <message><source>The file cannot be opened.</source><translation>无法打开文件。</translation></message>
    <message><source>The file cannot be written.</source><translation>无法写入文件。</translation></message>
</context>
<context>
    <name>EQAutoEQ</name>
    <message><source>Bass shelf +6 dB below 80 Hz</source><translation>低音搁架：80 Hz 以下 +6 dB</translation></message>
    <message><source>Tilt -1 dB/oct above 1 kHz</source><translation>倾斜：1 kHz 以上 -1 dB/倍频程</translation></message>
    <message><source>Bass shelf and tilt</source><translation>低音搁架加倾斜</translation></message>
    <message><source>Target file</source><translation>目标文件</translation></message>
    <message><source>Flat</source><translation>平直</translation></message>
    <message><source>There is no measurement for this output.</source><translation>此输出没有测量数据。</translation></message>
    <message><source>The frequency range is too narrow.</source><translation>频率范围太窄。</translation></message>
    <message><source>The boost and cut limits leave no room for a fit.</source><translation>提升和衰减限制使拟合无法进行。</translation></message>
    <message><source>%1 Hz</source><translation>%1 Hz</translation></message>
    <message><source>%1 kHz</source><translation>%1 kHz</translation></message>
    <message><source>deviation over %1-%2 %3 → %4 dB</source><translation>%1-%2 范围内偏差 %3 → %4 dB</translation></message>
    <message><source>below %1 the response falls off; not fitted</source><translation>%1 以下响应衰落；未拟合</translation></message>
    <message><source>above %1 the response falls off; not fitted</source><translation>%1 以上响应衰落；未拟合</translation></message>
    <message numerus="yes"><source>%n dips too deep to fill (the deepest at %1); not fitted</source><translation><numerusform>%n 个凹陷过深无法填补（最深处在 %1）；未拟合</numerusform></translation></message>
    <message><source>Every band is set: there is no free band to fit.</source><translation>所有频段都已设置：没有可用于拟合的空闲频段。</translation></message>
    <message><source>The largest boost cannot bring this range near the target.</source><translation>最大提升无法使此范围接近目标。</translation></message>
</context>
</TS>
