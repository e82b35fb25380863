#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's trace categories, one per layer. The program keeps them quiet (warnings
// only) unless it was started with --verbose or --log FILE; tests leave Qt's defaults.
Q_DECLARE_LOGGING_CATEGORY(lcCore)     // "tavo.core": settings store, prompts, waits
Q_DECLARE_LOGGING_CATEGORY(lcUsb)      // "tavo.usb": watcher, HID device, transfer engine
Q_DECLARE_LOGGING_CATEGORY(lcPacket)   // "tavo.usb.packet": every report in and out, in hex
Q_DECLARE_LOGGING_CATEGORY(lcDevice)   // "tavo.device": device objects, scenes, firmware
Q_DECLARE_LOGGING_CATEGORY(lcModel)    // "tavo.model": data manager, output channels
Q_DECLARE_LOGGING_CATEGORY(lcScenes)   // "tavo.scenes": scene files and flows
Q_DECLARE_LOGGING_CATEGORY(lcApp)      // "tavo.app": start-up, single instance, language

namespace Logging {

// What the program traces, and where:
// - neither verbose nor a log file: warnings and worse on stderr, nothing else;
// - verbose: every message of the tavo categories (and uncategorised ones) on stderr, the
//   packets excepted;
// - logFile: every message, packets included, appended to the file, each line with its
//   local time to the millisecond, its level and its category; stderr as above.
// Returns false, with *error set, when the log file cannot be opened for writing; nothing
// is changed then.
// header: the first line of what is traced ("tavoctl 3.0.13, built ..., Qt 6.4.2, Debian ..."),
// written when anything beyond warnings is (see headerLine()).
bool start(bool verbose, const QString& logFile, QString* error, const QString& header = QString());
// The line that opens every log: program, version, build, the Qt it runs on and the system.
QString headerLine(const QString& program, const QString& version, const QString& build);
// Closes the log file and puts Qt's own message output back.
void stop();

// "in" or "out" and the bytes as two-digit hex pairs: one traced packet line.
QString packetLine(const char* direction, const unsigned char* data, int length);

} // namespace Logging
