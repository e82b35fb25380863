#pragma once

#include "common/testenv.h"

#include "core/devicelock.h"
#include "ctl/ctlsession.h"
#include "ctl/tavoctl.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "usb/hidbackend.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>
#include <cstdio>
#include <memory>

// What one in-process run of tavoctl printed, and how it ended.
struct CtlRun
{
    int rc = -1;
    QString out;
    QString err;

    QJsonDocument json() const { return QJsonDocument::fromJson(out.toUtf8()); }
    // The parameters of a `--json get`.
    QJsonObject values() const { return json().object().value(QStringLiteral("values")).toObject(); }
};

// A stand-in amplifier on the bus (16x16 unless a test plugs another), a private lock
// folder, and runs of tavoctl's commands in this process, as the program would run them.
class CtlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        DeviceLock::setDirectory(tmp.filePath(QStringLiteral("locks")));
        HidBackend::install(&backend);
    }

    void TearDown() override
    {
        HidBackend::install(nullptr);
        if (amp)
            backend.removeAmp(amp.get());
        DeviceLock::setDirectory(QString());
    }

    void plug(const StandinConfig& config = StandinConfig::for16x16())
    {
        if (amp)
            backend.removeAmp(amp.get());
        amp = std::make_unique<StandinAmp>(config);
        backend.addAmp(amp.get());
    }

    // The key of the plugged amplifier's lock (see DeviceLock).
    QString lockKey(const StandinAmp* which = nullptr) const
    {
        return DeviceLock::keyFor(QString::fromStdString(backend.pathOf(which ? which : amp.get())));
    }

    // errTty: whether stderr counts as a terminal (the progress bar); input: standard input.
    CtlRun run(const QStringList& args, bool errTty = false, const QByteArray& input = QByteArray())
    {
        CtlRun r;
        QBuffer in;
        in.setData(input);
        in.open(QIODevice::ReadOnly);
        std::FILE* err = std::tmpfile();
        QString out;
        QTextStream stream(&out);
        r.rc = runCtl(parseCtlOptions(args), stream, err, errTty, false, &in);
        std::fflush(err);
        std::rewind(err);
        QFile f;
        if (f.open(err, QIODevice::ReadOnly))
            r.err = QString::fromUtf8(f.readAll());
        f.close();
        std::fclose(err);
        r.out = out;
        return r;
    }

    CtlRun runWithInput(const QStringList& args, const QByteArray& input) { return run(args, false, input); }

    QString path(const QString& name) const { return tmp.filePath(name); }

    QTemporaryDir tmp;
    StandinBackend backend;
    std::unique_ptr<StandinAmp> amp;
};
