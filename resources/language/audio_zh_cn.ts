<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MeasureDialog</name>
    <message><source>Measure</source><translation>测量</translation></message>
    <message><source>Select an output first.</source><translation>请先选择一个输出。</translation></message>
    <message><source>Measure %1</source><translation>测量 %1</translation></message>
    <message><source>Turn the amplifier down before the first sweep: it plays at the level set here.</source><translation>首次扫频前请先调低功放音量：扫频按此处设定的电平播放。</translation></message>
    <message><source>%1 s</source><translation>%1 秒</translation></message>
    <message><source>none</source><translation>无</translation></message>
    <message><source>Choose ...</source><translation>选择 ...</translation></message>
    <message><source>None</source><translation>无</translation></message>
    <message><source>Playback</source><translation>播放</translation></message>
    <message><source>Recording</source><translation>录音</translation></message>
    <message><source>Sweep length</source><translation>扫频时长</translation></message>
    <message><source>Level</source><translation>电平</translation></message>
    <message><source>From</source><translation>起始</translation></message>
    <message><source>To</source><translation>结束</translation></message>
    <message><source>Microphone positions</source><translation>话筒位置数</translation></message>
    <message><source>Microphone calibration</source><translation>话筒校准</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>Export REW Text ...</source><translation>导出 REW 文本 ...</translation></message>
    <message><source>Close</source><translation>关闭</translation></message>
    <message><source>Microphone Calibration ...</source><translation>话筒校准 ...</translation></message>
    <message><source>Calibration files (*.txt *.cal *.frd);;All files (*)</source><translation>校准文件 (*.txt *.cal *.frd);;所有文件 (*)</translation></message>
    <message><source>The calibration file was not read. %1</source><translation>未读取校准文件。%1</translation></message>
    <message><source>Measuring position %1 of %2 ...</source><translation>正在测量第 %1 个位置（共 %2 个）...</translation></message>
    <message><source>Cancelled: the sweep was stopped.</source><translation>已取消：扫频已停止。</translation></message>
    <message><source>Position %1 measured; signal-to-noise %2 dB.</source><translation>第 %1 个位置已测量；信噪比 %2 dB。</translation></message>
    <message><source>%1 measured %2</source><translation>%1 测量于 %2</translation></message>
    <message><source>Measured: signal-to-noise %1 dB.</source><translation>测量完成：信噪比 %1 dB。</translation></message>
    <message><source>The measurement could not be given to %1.</source><translation>无法将测量结果交给 %1。</translation></message>
    <message><source>Measure Again</source><translation>再次测量</translation></message>
    <message><source>Measuring ... keep quiet.</source><translation>正在测量 ... 请保持安静。</translation></message>
</context>
<context>
    <name>MeasurementBar</name>
    <message><source>Measure Again</source><translation>再次测量</translation></message>
    <message><source>Measure ...</source><translation>测量 ...</translation></message>
</context>
<context>
    <name>MeasurementFlows</name>
    <message><source>The measurement could not be saved in %1; it is shown until the tool is closed.</source><translation>测量结果无法保存到 %1；在关闭本工具前仍会显示。</translation></message>
    <message><source>%1 measured again: %2</source><translation>%1 已再次测量：%2</translation></message>
    <message><source>%1 has no measurement to export.</source><translation>%1 没有可导出的测量。</translation></message>
    <message><source>Export Measurement ...</source><translation>导出测量 ...</translation></message>
    <message><source>REW text (*.txt)</source><translation>REW 文本 (*.txt)</translation></message>
    <message><source>%1 was not written. %2</source><translation>未写入 %1。%2</translation></message>
</context>
<context>
    <name>SweepMeasurement</name>
    <message><source>Place the microphone at the listening position, then press Measure</source><translation>请将话筒放在聆听位置，然后按“测量”</translation></message>
    <message><source>Move the microphone to position %1 of %2, then press Measure</source><translation>请将话筒移到第 %1 个位置（共 %2 个），然后按“测量”</translation></message>
    <message><source>No sound device was found: start the system's sound server or connect a sound card and a microphone. Nothing was changed.</source><translation>未找到声音设备：请启动系统的声音服务，或连接声卡和话筒。未做任何更改。</translation></message>
    <message><source>No sound output was found: a measurement needs one to play the sweep. Nothing was changed.</source><translation>未找到声音输出：测量需要它来播放扫频。未做任何更改。</translation></message>
    <message><source>No sound input was found: connect the measurement microphone. Nothing was changed.</source><translation>未找到声音输入：请连接测量话筒。未做任何更改。</translation></message>
    <message><source>Choose a sound output and a sound input.</source><translation>请选择声音输出和声音输入。</translation></message>
    <message><source>%1 cannot play mono sound at %2 Hz.</source><translation>%1 无法以 %2 Hz 播放单声道声音。</translation></message>
    <message><source>%1 cannot record mono sound at %2 Hz.</source><translation>%1 无法以 %2 Hz 录制单声道声音。</translation></message>
    <message><source>%1 could not be opened for recording.</source><translation>无法打开 %1 进行录音。</translation></message>
    <message><source>%1 could not be opened for playback.</source><translation>无法打开 %1 进行播放。</translation></message>
    <message><source>%1 stopped delivering sound.</source><translation>%1 停止了声音输入。</translation></message>
    <message><source>%1 stopped playing.</source><translation>%1 停止了播放。</translation></message>
</context>
<context>
    <name>TitleBar</name>
    <message><source>Measure ...</source><translation>测量 ...</translation></message>
    <message><source>Export Measurement ...</source><translation>导出测量 ...</translation></message>
</context>
<context>
    <name>eqwin</name>
    <message><source>Dashed grey: before (%1)</source><translation>灰色虚线：之前（%1）</translation></message>
</context>
</TS>
