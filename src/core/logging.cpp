/*
 * Routes every Qt message through one process-wide sink. start() opens an optional log file in
 * append mode, sets the category filter rules and installs handler once, keeping the handler that
 * was in place before. handler writes each message to the file under the mutex, and passes
 * warnings and worse (everything except packets when verbose) to that earlier handler or to
 * stderr. stop() puts the earlier handler back, closes the file and clears the filter rules.
 * packetLine formats one packet as its direction followed by its bytes in hex.
 */
#include "core/logging.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>
#include <cstdio>
#include <memory>

Q_LOGGING_CATEGORY(lcCore, "tavo.core")
Q_LOGGING_CATEGORY(lcUsb, "tavo.usb")
// Off unless asked for (--log, --verbose, QT_LOGGING_RULES): a parameter load is hundreds
// of packets, too many to format where nobody reads them.
Q_LOGGING_CATEGORY(lcPacket, "tavo.usb.packet", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDevice, "tavo.device")
Q_LOGGING_CATEGORY(lcModel, "tavo.model")
Q_LOGGING_CATEGORY(lcScenes, "tavo.scenes")
Q_LOGGING_CATEGORY(lcApp, "tavo.app")

namespace {

struct Sink
{
    QMutex mutex;                       // messages come from the reader and writer threads too
    std::unique_ptr<QFile> file;        // open while a log is written
    bool verbose = false;
    QtMessageHandler previous = nullptr;  // Qt's output (stderr)
    bool installed = false;
};

// A function-local static is built on first use and shared by the handler, start() and stop().
Sink& sink()
{
    static Sink s;
    return s;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "?";
}

bool isPacket(const char* category) { return category && qstrcmp(category, "tavo.usb.packet") == 0; }

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Sink& s = sink();
    // Warnings, critical and fatal messages always reach stderr; debug and info reach it only when
    // verbose.
    bool toStderr = type != QtDebugMsg && type != QtInfoMsg;
    {
        QMutexLocker lock(&s.mutex);
        if (s.file) {
            // Each line holds the ISO local time with milliseconds, the level, the category
            // ("default" when there is none) and the message. It is flushed at once, so lines
            // already written survive a crash.
            const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' '
                                    + levelName(type) + ' ' + (context.category ? context.category : "default")
                                    + ": " + message.toUtf8() + '\n';
            s.file->write(line);
            s.file->flush();
        }
        if (s.verbose && !isPacket(context.category))
            toStderr = true;
    }
    // Forwarding happens after the mutex is released, so the earlier handler never runs while the
    // lock is held.
    if (!toStderr)
        return;
    if (s.previous)
        s.previous(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

bool Logging::start(bool verbose, const QString& logFile, QString* error, const QString& header)
{
    Sink& s = sink();
    {
        QMutexLocker lock(&s.mutex);
        // The new file is opened before the sink is touched, so a failed open leaves the file, the
        // verbose flag, the filter rules and the handler as they were.
        std::unique_ptr<QFile> file;
        if (!logFile.isEmpty()) {
            file = std::make_unique<QFile>(logFile);
            if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
                if (error)
                    *error = QStringLiteral("cannot write the log file %1: %2").arg(logFile, file->errorString());
                return false;
            }
        }
        s.file = std::move(file);
        s.verbose = verbose;
    }
    const bool everything = verbose || !logFile.isEmpty();
    // Later rules win: the defaults first, then what this run asks for.
    QLoggingCategory::setFilterRules(everything ? QStringLiteral("tavo.*=true\ndefault.debug=true\ndefault.info=true")
                                                : QStringLiteral("tavo.*.debug=false\ntavo.*.info=false\n"
                                                                 "default.debug=false\ndefault.info=false"));
    // Installing only once stops a second start() from recording handler itself as the earlier
    // handler.
    if (!s.installed) {
        s.previous = qInstallMessageHandler(handler);
        s.installed = true;
    }
    // The header goes out through lcApp at info level, which the rules above enable only in this
    // case.
    if (everything && !header.isEmpty())
        qCInfo(lcApp).noquote() << header;
    return true;
}

QString Logging::headerLine(const QString& program, const QString& version, const QString& build)
{
    return QStringLiteral("%1 %2, built %3, Qt %4 (built with %5), %6 %7")
        .arg(program, version, build, QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR),
             QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture());
}

void Logging::stop()
{
    Sink& s = sink();
    if (s.installed) {
        qInstallMessageHandler(s.previous);
        s.installed = false;
    }
    QMutexLocker lock(&s.mutex);
    s.file.reset();
    s.verbose = false;
    // An empty rule set leaves the categories to Qt's defaults and to QT_LOGGING_RULES.
    QLoggingCategory::setFilterRules(QString());
}

QString Logging::packetLine(const char* direction, const unsigned char* data, int length)
{
    // A null or empty buffer gives only the direction. Bytes 0x01 0xAB with "out" give "out 01
    // ab", in lowercase hex separated by spaces.
    if (!data || length <= 0)
        return QString::fromLatin1(direction);
    return QString::fromLatin1(direction) + QLatin1Char(' ')
           + QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char*>(data), length).toHex(' '));
}
