<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>EQWaveControler</name>
    <message><source>Bypass</source><translation>Bypass</translation></message>
    <message><source>Reset</source><translation>Reset</translation></message>
</context>
<context>
    <name>EQdBRule</name>
    <message><source>Type</source><translation>Type</translation></message>
    <message><source>dB</source><translation>dB</translation></message>
    <message><source>Freq</source><translation>Freq</translation></message>
    <message><source>Q</source><translation>Q</translation></message>
</context>
<context>
    <name>TitleBar</name>
    <message><source>Import EQ Filters ...</source><translation>Import EQ Filters ...</translation></message>
    <message><source>Export EQ Filters ...</source><translation>Export EQ Filters ...</translation></message>
</context>
<context>
    <name>EQFilterFlows</name>
    <message><source>EQ filter text (*.txt);;All files (*)</source><translation>EQ filter text (*.txt);;All files (*)</translation></message>
    <message><source>EQ Filters</source><translation>EQ Filters</translation></message>
    <message><source>Select an output first.</source><translation>Select an output first.</translation></message>
    <message><source>EQ filters cannot be imported in GEQ mode: its bands keep fixed frequencies.</source><translation>EQ filters cannot be imported in GEQ mode: its bands keep fixed frequencies.</translation></message>
    <message><source>Import EQ Filters ...</source><translation>Import EQ Filters ...</translation></message>
    <message><source>Export EQ Filters ...</source><translation>Export EQ Filters ...</translation></message>
    <message><source>No amplifier is connected: nothing was changed.</source><translation>No amplifier is connected: nothing was changed.</translation></message>
    <message><source>The EQ of %1 is bypassed: switch the bypass off first. Nothing was changed.</source><translation>The EQ of %1 is bypassed: switch the bypass off first. Nothing was changed.</translation></message>
    <message><source>%1 is too large for an EQ filter list: nothing was changed.</source><translation>%1 is too large for an EQ filter list: nothing was changed.</translation></message>
    <message><source>%1 cannot be read: nothing was changed.</source><translation>%1 cannot be read: nothing was changed.</translation></message>
    <message><source>No peaking filter found in %1: nothing was changed.</source><translation>No peaking filter found in %1: nothing was changed.</translation></message>
    <message numerus="yes"><source>%n filters of other types or unreadable lines</source><translation><numerusform>%n filter of another type or unreadable line</numerusform><numerusform>%n filters of other types or unreadable lines</numerusform></translation></message>
    <message><source>%1 has no enabled peaking band: no file was written.</source><translation>%1 has no enabled peaking band: no file was written.</translation></message>
    <message><source>EQ of output %1</source><translation>EQ of output %1</translation></message>
    <message><source>%1 could not be written.</source><translation>%1 could not be written.</translation></message>
    <message numerus="yes"><source>%n filters of %1 written to %2.</source><translation><numerusform>%n filter of %1 written to %2.</numerusform><numerusform>%n filters of %1 written to %2.</numerusform></translation></message>
</context>
<context>
    <name>EQFilterText</name>
    <message numerus="yes"><source> and %n more</source><translation><numerusform> and %n more</numerusform><numerusform> and %n more</numerusform></translation></message>
    <message><source>%1 at line %2</source><translation>%1 at line %2</translation></message>
    <message><source>frequency %1 Hz at line %2 set to %3 Hz</source><translation>frequency %1 Hz at line %2 set to %3 Hz</translation></message>
    <message><source>gain %1 dB at line %2 set to %3 dB</source><translation>gain %1 dB at line %2 set to %3 dB</translation></message>
    <message><source>Q %1 at line %2 set to %3</source><translation>Q %1 at line %2 set to %3</translation></message>
    <message><source>unreadable line %1</source><translation>unreadable line %1</translation></message>
    <message numerus="yes"><source>Imported %n filters</source><translation><numerusform>Imported %n filter</numerusform><numerusform>Imported %n filters</numerusform></translation></message>
    <message numerus="yes"><source>, %n skipped: </source><translation><numerusform>, %n skipped: </numerusform><numerusform>, %n skipped: </numerusform></translation></message>
    <message numerus="yes"><source>%n filters from line %1 on left out: the amplifier has %2 bands</source><translation><numerusform>%n filter from line %1 on left out: the amplifier has %2 bands</numerusform><numerusform>%n filters from line %1 on left out: the amplifier has %2 bands</numerusform></translation></message>
    <message><source>Limited: </source><translation>Limited: </translation></message>
    <message><source>Bands %1 to %2 set flat</source><translation>Bands %1 to %2 set flat</translation></message>
    <message><source>Preamp %1 dB at line %2 not applied</source><translation>Preamp %1 dB at line %2 not applied</translation></message>
</context>
</TS>
