<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>EQMeasurement</name>
    <message><source>Line %1: %2</source><translation>Line %1: %2</translation></message>
    <message><source>The file is larger than 16 MB.</source><translation>The file is larger than 16 MB.</translation></message>
    <message><source>the line is not text.</source><translation>the line is not text.</translation></message>
    <message><source>expected a frequency and a level, separated by a tab, blank, comma or semicolon.</source><translation>expected a frequency and a level, separated by a tab, blank, comma or semicolon.</translation></message>
    <message><source>the number of columns differs from the lines before.</source><translation>the number of columns differs from the lines before.</translation></message>
    <message><source>the frequency must be above 0 Hz.</source><translation>the frequency must be above 0 Hz.</translation></message>
    <message><source>the frequency is not above the one before.</source><translation>the frequency is not above the one before.</translation></message>
    <message><source>the value is out of range.</source><translation>the value is out of range.</translation></message>
    <message><source>the file has more than 200000 points.</source><translation>the file has more than 200000 points.</translation></message>
    <message><source>The file holds fewer than two measurement points.</source><translation>The file holds fewer than two measurement points.</translation></message>
    <message><source>The file cannot be opened.</source><translation>The file cannot be opened.</translation></message>
    <message><source>The file cannot be written.</source><translation>The file cannot be written.</translation></message>
</context>
<context>
    <name>EQAutoEQ</name>
    <message><source>Bass shelf +6 dB below 80 Hz</source><translation>Bass shelf +6 dB below 80 Hz</translation></message>
    <message><source>Tilt -1 dB/oct above 1 kHz</source><translation>Tilt -1 dB/oct above 1 kHz</translation></message>
    <message><source>Bass shelf and tilt</source><translation>Bass shelf and tilt</translation></message>
    <message><source>Target file</source><translation>Target file</translation></message>
    <message><source>Flat</source><translation>Flat</translation></message>
    <message><source>There is no measurement for this output.</source><translation>There is no measurement for this output.</translation></message>
    <message><source>The frequency range is too narrow.</source><translation>The frequency range is too narrow.</translation></message>
    <message><source>The boost and cut limits leave no room for a fit.</source><translation>The boost and cut limits leave no room for a fit.</translation></message>
    <message><source>%1 Hz</source><translation>%1 Hz</translation></message>
    <message><source>%1 kHz</source><translation>%1 kHz</translation></message>
    <message><source>deviation over %1-%2 %3 → %4 dB</source><translation>deviation over %1-%2 %3 → %4 dB</translation></message>
    <message><source>below %1 the response falls off; not fitted</source><translation>below %1 the response falls off; not fitted</translation></message>
    <message><source>above %1 the response falls off; not fitted</source><translation>above %1 the response falls off; not fitted</translation></message>
    <message numerus="yes"><source>%n dips too deep to fill (the deepest at %1); not fitted</source><translation><numerusform>%n dip too deep to fill (at %1); not fitted</numerusform><numerusform>%n dips too deep to fill (the deepest at %1); not fitted</numerusform></translation></message>
    <message><source>Every band is set: there is no free band to fit.</source><translation>Every band is set: there is no free band to fit.</translation></message>
    <message><source>The largest boost cannot bring this range near the target.</source><translation>The largest boost cannot bring this range near the target.</translation></message>
</context>
</TS>
