<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>SweepMeasurement</name>
    <message><source>The sample rate must be between 8 and 192 kHz.</source><translation>采样率必须在 8 到 192 kHz 之间。</translation></message>
    <message><source>The sweep level must be between -60 and 0 dBFS.</source><translation>扫频电平必须在 -60 到 0 dBFS 之间。</translation></message>
    <message><source>The sweep must last between 0.5 and 8 seconds.</source><translation>扫频时长必须在 0.5 到 8 秒之间。</translation></message>
    <message><source>The sweep must start at 5 Hz or above and end at least an octave higher, at no more than half the sample rate.</source><translation>扫频必须从 5 Hz 或以上开始，结束频率至少高一个倍频程，且不超过采样率的一半。</translation></message>
    <message><source>There is no measurement to average.</source><translation>没有可平均的测量。</translation></message>
    <message><source>The positions were measured with different sweeps and cannot be averaged.</source><translation>各位置使用了不同的扫频测量，无法平均。</translation></message>
    <message><source>The recording does not match the sweep.</source><translation>录音与扫频不匹配。</translation></message>
    <message><source>The analysis window is out of range.</source><translation>分析窗口超出范围。</translation></message>
    <message><source>The recording holds no trace of the sweep.</source><translation>录音中没有扫频信号。</translation></message>
    <message><source>The recording clipped: lower the level</source><translation>录音削波：请降低电平</translation></message>
    <message><source>Raise the volume: the signal is %1 dB above the noise</source><translation>请提高音量：信号仅比噪声高 %1 dB</translation></message>
</context>
<context>
    <name>MicCalibration</name>
    <message><source>Line %1: %2</source><translation>第 %1 行：%2</translation></message>
    <message><source>The file is larger than 16 MB.</source><translation>文件大于 16 MB。</translation></message>
    <message><source>the sensitivity line holds no level in dB.</source><translation>灵敏度行中没有以 dB 表示的电平。</translation></message>
    <message><source>a second sensitivity line.</source><translation>出现了第二个灵敏度行。</translation></message>
    <message><source>the sensitivity is out of range.</source><translation>灵敏度超出范围。</translation></message>
    <message><source>The file holds no calibration.</source><translation>文件中没有校准数据。</translation></message>
    <message><source>the frequency is above 100 kHz.</source><translation>频率高于 100 kHz。</translation></message>
    <message><source>the correction is beyond 40 dB.</source><translation>校正值超过 40 dB。</translation></message>
</context>
</TS>
