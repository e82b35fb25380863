#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

class QIODevice;
class QTextStream;

// tavoctl: the amplifier from a shell. One command per run:
//   list | info | get [PATH...] | set PATH=VALUE... | apply FILE | eq export|import OUT FILE
//   scene list|save N|load N|delete N|default N|export FILE|import FILE [N]
//   backup DIR | restore DIR [--dry-run] | upgrade FILE [--remote]
// Options: --demo [16x16|8x12], --device PATH|SERIAL|N, --json, --yes, --help, --version.
struct CtlOptions
{
    QString command;
    QStringList args;
    bool json = false;
    bool yes = false;
    bool dryRun = false;
    bool remote = false;
    bool help = false;
    bool version = false;
    bool verbose = false;
    QString logFile;
    QString demo;      // "16x16" or "8x12" with --demo, else empty
    QString device;    // --device: the amplifier's path, serial string or number in list
    bool demoReset = false;
    QString error;     // a usage mistake, one line
};

CtlOptions parseCtlOptions(const QStringList& args);   // without the program name
QString ctlHelp();
// The help of one command (the whole help for a name that is none).
QString ctlCommandHelp(const QString& command);
QString ctlVersion();
// The first line of tavoctl's traces: program, version, build, Qt, system.
QString ctlLogHeader();

// Runs one command against whatever amplifier the transport offers (the caller installs
// the stand-in for --demo): data to out, messages to err. Returns the exit status.
// errIsTerminal / inIsTerminal: whether a progress bar is drawn and questions are asked.
// in: standard input, read for the file argument "-" (none: "-" reads nothing).
int runCtl(const CtlOptions& options, QTextStream& out, std::FILE* err, bool errIsTerminal, bool inIsTerminal,
           QIODevice* in = nullptr);
