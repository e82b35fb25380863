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
