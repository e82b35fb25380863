#include "core/devicelock.h"
#include "core/logging.h"
#include "ctl/ctlsession.h"
#include "ctl/tavoctl.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "standin/standindemo.h"
#include "usb/hidbackend.h"
#include "protocol/ucharbuffer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
// The device layers trace every step for developers; without --verbose or --log a command
// line shows only its own messages.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    std::fprintf(stderr, "tavoctl: [debug] %s\n", qPrintable(qFormatLogMessage(type, context, text)));
}
} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CtlOptions options = parseCtlOptions(args);

    // TAVOCTL_DEBUG: --verbose for every run of a shell.
    const bool verbose = options.verbose || qEnvironmentVariableIsSet("TAVOCTL_DEBUG");
    if (verbose || !options.logFile.isEmpty()) {
        QString error;
        if (!Logging::start(verbose, options.logFile, &error, ctlLogHeader())) {
            std::fprintf(stderr, "tavoctl: %s\n", qPrintable(error));
            return ExitRefused;
        }
    } else {
        qInstallMessageHandler(quietMessages);
    }
    QCoreApplication app(argc, argv);
    // The name the amplifier's lock records: the window then says who holds it.
    QCoreApplication::setApplicationName(QStringLiteral("tavoctl"));
    qRegisterMetaType<UCharBuffer>("UCharBuffer");

    // The stand-in amplifier of the demo mode outlives every device object of the run.
    StandinBackend backend;
    std::unique_ptr<StandinAmp> amp;
    // It is the user's one demo amplifier of the family, kept between runs.
    const bool demo = !options.demo.isEmpty() && options.error.isEmpty() && !options.help && !options.version;
    const QString statePath = demo ? StandinDemo::statePath(options.demo) : QString();
    if (demo) {
        if (options.demoReset && !StandinDemo::reset(options.demo)) {
            std::fprintf(stderr, "tavoctl: %s could not be removed\n", qPrintable(statePath));
            return ExitRefused;
        }
        amp = std::make_unique<StandinAmp>(StandinDemo::config(options.demo));
        StandinDemo::load(*amp, statePath);
        backend.addAmp(amp.get());
        HidBackend::install(&backend);
    }
    DeviceLock::setDirectory(DeviceLock::defaultDirectory(!options.demo.isEmpty()));

    QTextStream out(stdout);
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    const int rc = runCtl(options, out, stderr, ::isatty(STDERR_FILENO) == 1, ::isatty(STDIN_FILENO) == 1, &in);
    HidBackend::install(nullptr);
    if (amp) {
        backend.removeAmp(amp.get());
        // Kept only when this run had the amplifier: one held by another program was not
        // touched, and that program keeps it.
        if (amp->totalRequests() > 0 && !StandinDemo::save(*amp, statePath))
            std::fprintf(stderr, "tavoctl: the demo amplifier could not be kept in %s\n", qPrintable(statePath));
    }
    return rc;
}
