#include "core/devicelock.h"
#include "ctl/tavoctl.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "usb/hidbackend.h"
#include "protocol/ucharbuffer.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
// The device layers trace every step for developers; a command line shows only its own
// messages, unless TAVOCTL_DEBUG is set.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    static const bool debug = qEnvironmentVariableIsSet("TAVOCTL_DEBUG");
    if (!debug && (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg))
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

    qInstallMessageHandler(quietMessages);
    QCoreApplication app(argc, argv);
    // The name the amplifier's lock records: the window then says who holds it.
    QCoreApplication::setApplicationName(QStringLiteral("tavoctl"));
    qRegisterMetaType<UCharBuffer>("UCharBuffer");

    // The stand-in amplifier of the demo mode outlives every device object of the run.
    StandinBackend backend;
    std::unique_ptr<StandinAmp> amp;
    if (!options.demo.isEmpty() && options.error.isEmpty() && !options.help && !options.version) {
        amp = std::make_unique<StandinAmp>(options.demo == QLatin1String("8x12") ? StandinConfig::for8x12()
                                                                                 : StandinConfig::for16x16());
        backend.addAmp(amp.get());
        HidBackend::install(&backend);
    }
    DeviceLock::setDirectory(DeviceLock::defaultDirectory(!options.demo.isEmpty()));

    QTextStream out(stdout);
    const int rc = runCtl(options, out, stderr, ::isatty(STDERR_FILENO) == 1, ::isatty(STDIN_FILENO) == 1);
    HidBackend::install(nullptr);
    if (amp)
        backend.removeAmp(amp.get());
    return rc;
}
