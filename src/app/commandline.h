#pragma once

#include "app/demooption.h"

#include <QString>
#include <QStringList>

// The program's command line:
//   -h, --help                 the options, then exit
//   -v, --version              the tool version and build time (as the about dialog shows them)
//   --demo [16x16|8x12]        the built-in stand-in amplifier of that family (also --demo=8x12)
//   --demo-pid <id>            with --demo: its USB product ID (0x0101 or 0x0102 for 8x12)
//   --demo-code <code>         with --demo: its product code (a model of the family)
//   --demo-reset               with --demo: start the stand-in amplifier fresh (it is kept
//                              between runs)
//   --screenshot <file.png>    write a picture of the main window after the first parameter
//                              load and quit (automated checks)
//   --page <name>              the page shown after the first parameter load: home, input,
//                              delay or mic
//   --verbose                  the program's traces on stderr
//   --log <file>               every trace, with times and every USB packet in hex, appended
//                              to the file (for bug reports)
// Qt's own options (-platform, -style, ...) are accepted and left to Qt. Anything else is an
// error: the caller prints it with the help and exits with status 2, before the
// single-instance channel is touched.
struct CommandLine
{
    enum Action { Run, Help, Version, Error };
    Action action = Run;
    QString error;        // Error: what is wrong, one line
    DemoOptions demo;
    QString screenshot;   // --screenshot, empty when not given
    QString page;         // --page, lower case; empty when not given
    bool verbose = false; // --verbose
    QString logFile;      // --log, empty when not given
};

// arguments: the whole command line, program name first.
CommandLine parseCommandLine(const QStringList& arguments);

// The help text (usage line and every option).
QString commandLineHelp();

// The --version text: "tavo V3.0.13" and "Built in <build time>", two lines.
QString versionText();
