#pragma once

#include <QByteArray>
#include <QStringList>

// The demo mode: the program talks to the built-in stand-in amplifier instead of hidapi.
// Chosen with the command-line option "--demo [16x16|8x12]" (also "--demo=8x12") or the
// environment setting TAVO_DEMO ("16x16", "8x12", or any other non-empty value for the
// default family); the command line wins over the environment.
enum class DemoFamily { None, I16O16, I8O12 };

// args: the program's arguments without the program name. env: the value of TAVO_DEMO.
DemoFamily parseDemoOption(const QStringList& args, const QByteArray& env);

// Which amplifier of the family the demo plays: "--demo-pid 0x0102" picks the 8x12 product
// (0x0101, the default, or 0x0102, which loads its default scene in six parts) and
// "--demo-code 0x4800A101" the product code in its device block (0 allowed: a 0x0102 device
// without a code loads nothing). Also written "--demo-pid=..." / "--demo-code=...";
// numbers in hexadecimal with 0x, or decimal. Values that do not parse are reported in
// *error and left out.
struct DemoDevice
{
    unsigned short productId = 0;   // 0: the family's default
    bool hasCode = false;
    quint32 productCode = 0;
};
DemoDevice parseDemoDevice(const QStringList& args, QString* error = nullptr);
