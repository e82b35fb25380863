<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MeasurementFlows</name>
    <message><source>Measurement</source><translation>Measurement</translation></message>
    <message><source>Select an output first.</source><translation>Select an output first.</translation></message>
    <message><source>%1 was not read. %2
Nothing was changed.</source><translation>%1 was not read. %2
Nothing was changed.</translation></message>
    <message><source>Measurements (*.txt *.csv *.frd);;All files (*)</source><translation>Measurements (*.txt *.csv *.frd);;All files (*)</translation></message>
    <message><source>Import Measurement ...</source><translation>Import Measurement ...</translation></message>
    <message><source>Target File ...</source><translation>Target File ...</translation></message>
    <message><source>There is no measurement for this output.</source><translation>There is no measurement for this output.</translation></message>
    <message><source>The fit was made for another output: nothing was changed.</source><translation>The fit was made for another output: nothing was changed.</translation></message>
    <message><source>The fit changes no band: nothing was sent.</source><translation>The fit changes no band: nothing was sent.</translation></message>
    <message><source>Auto EQ %1</source><translation>Auto EQ %1</translation></message>
    <message><source>Sending the bands to the amplifier ...</source><translation>Sending the bands to the amplifier ...</translation></message>
    <message><source>The amplifier did not confirm every band. It may not hold the fitted values: choose Reload in the File menu to see what it holds.</source><translation>The amplifier did not confirm every band. It may not hold the fitted values: choose Reload in the File menu to see what it holds.</translation></message>
    <message numerus="yes"><source>%1: %n bands set; %2</source><translation><numerusform>%1: %n band set; %2</numerusform><numerusform>%1: %n bands set; %2</numerusform></translation></message>
    <message><source>; over %1-%2 %3 → %4 dB</source><translation>; over %1-%2 %3 → %4 dB</translation></message>
</context>
<context>
    <name>MeasurementBar</name>
    <message><source>Measurement:</source><translation>Measurement:</translation></message>
    <message><source>0 dB at the mean of</source><translation>0 dB at the mean of</translation></message>
    <message><source>Hz</source><translation>Hz</translation></message>
    <message><source>Shift</source><translation>Shift</translation></message>
    <message><source>Target</source><translation>Target</translation></message>
    <message><source>Auto EQ ...</source><translation>Auto EQ ...</translation></message>
    <message><source>Clear</source><translation>Clear</translation></message>
    <message><source>Target File ...</source><translation>Target File ...</translation></message>
</context>
<context>
    <name>AutoEQDialog</name>
    <message><source>Select an output first.</source><translation>Select an output first.</translation></message>
    <message><source>Auto EQ</source><translation>Auto EQ</translation></message>
    <message><source>Import a measurement for %1 first (File menu, "Import Measurement ...").</source><translation>Import a measurement for %1 first (File menu, "Import Measurement ...").</translation></message>
    <message><source>Auto EQ %1</source><translation>Auto EQ %1</translation></message>
    <message><source>None</source><translation>None</translation></message>
    <message><source>1/%1 octave</source><translation>1/%1 octave</translation></message>
    <message><source>From</source><translation>From</translation></message>
    <message><source>To</source><translation>To</translation></message>
    <message><source>Largest boost</source><translation>Largest boost</translation></message>
    <message><source>Largest cut</source><translation>Largest cut</translation></message>
    <message><source>Smoothing</source><translation>Smoothing</translation></message>
    <message><source>Target</source><translation>Target</translation></message>
    <message><source>GEQ mode: only the gains are fitted.</source><translation>GEQ mode: only the gains are fitted.</translation></message>
    <message><source>Preview</source><translation>Preview</translation></message>
    <message><source>Apply</source><translation>Apply</translation></message>
    <message><source>Close</source><translation>Close</translation></message>
    <message><source>The settings changed: preview again to see the fit.</source><translation>The settings changed: preview again to see the fit.</translation></message>
    <message><source>Also change the bands already set</source><translation>Also change the bands already set</translation></message>
    <message><source>Most bands to use</source><translation>Most bands to use</translation></message>
    <message><source>Every band is set: tick the box above to let the fit change them.</source><translation>Every band is set: tick the box above to let the fit change them.</translation></message>
    <message><source>Bands the fit may set: %1</source><translation>Bands the fit may set: %1</translation></message>
    <message><source>RMS %1</source><translation>RMS %1</translation></message>
    <message><source>No band changes.</source><translation>No band changes.</translation></message>
    <message numerus="yes"><source>%n bands change: %1.</source><translation><numerusform>%n band changes: %1.</numerusform><numerusform>%n bands change: %1.</numerusform></translation></message>
</context>
<context>
    <name>eqwin</name>
    <message><source>Measured: %1   Target: %2</source><translation>Measured: %1   Target: %2</translation></message>
    <message><source>Dotted: Auto EQ preview</source><translation>Dotted: Auto EQ preview</translation></message>
</context>
<context>
    <name>TitleBar</name>
    <message><source>Import Measurement ...</source><translation>Import Measurement ...</translation></message>
    <message><source>Clear Measurement</source><translation>Clear Measurement</translation></message>
    <message><source>Auto EQ ...</source><translation>Auto EQ ...</translation></message>
</context>
</TS>
