#pragma once

#include <QtGlobal>

// The demo mode: the program talks to the built-in stand-in amplifier instead of hidapi.
// Chosen on the command line only ("--demo [16x16|8x12]", see commandline.h).
enum class DemoFamily { None, I16O16, I8O12 };

// What the stand-in amplifier of the demo mode claims to be. Zero means the family's own
// value: USB product ID 0x0103 (16x16) or 0x0101 (8x12), the family's own product code.
struct DemoOptions
{
    DemoFamily family = DemoFamily::None;
    unsigned short productId = 0;
    quint32 productCode = 0;
    bool reset = false;   // start the demo amplifier fresh instead of as the last run left it
};
