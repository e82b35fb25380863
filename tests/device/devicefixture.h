#pragma once

#include "common/rootfixture.h"
#include "common/testenv.h"

#include "core/userprompt.h"
#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "usb/hidwatcher.h"
#include "protocol/packet.h"

#include "standin/standinamp.h"
#include "standin/standinbackend.h"

#include <QElapsedTimer>
#include <QList>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

// A user who answers from a script and writes down everything shown to them.
class ScriptedPrompt : public UserPrompt
{
public:
    struct Notice { QString text; QString title; bool withOk; };
    QList<Notice> notices;
    QStringList questions;
    QList<bool> answers;       // answers to give, in order; false when the script runs out
    QStringList files;         // files to pick, in order; empty when the script runs out
    QStringList captions;      // captions and filters of the choosers opened
    QStringList filters;
    QList<int> closeAfter;
    int closes = 0;

    void showNotice(const QString& text, const QString& title, bool withOk) override
    {
        notices.append({text, title, withOk});
    }
    void closeNotice() override { ++closes; }
    void closeNoticeAfter(int ms) override { closeAfter.append(ms); }
    bool askQuestion(const QString& text) override
    {
        questions.append(text);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    QString openFileName(const QString& caption, const QString&, const QString& filter) override
    {
        captions.append(caption);
        filters.append(filter);
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QStringList openFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(const QString&, const QString&) override { return {}; }

    QStringList texts() const
    {
        QStringList t;
        for (const Notice& n : notices)
            t.append(n.text);
        return t;
    }
};

// The stand-in's transport with a hook on every packet travelling to the program, so a
// test can play a device that answers wrongly in ways the stand-in has no knob for.
class TamperBackend : public HidBackend
{
public:
    using Tamper = std::function<void(QByteArray& packet)>;
    explicit TamperBackend(HidBackend* inner) : m_inner(inner) {}

    void setTamper(Tamper t)
    {
        std::lock_guard<std::mutex> lock(*m_mutex);
        *m_tamper = std::move(t);
    }

    std::unique_ptr<HidConnection> open(unsigned short vid, unsigned short pid) override
    {
        auto c = m_inner->open(vid, pid);
        if (!c)
            return nullptr;
        return std::make_unique<Conn>(std::move(c), m_tamper, m_mutex);
    }
    void setHotplugCallback(HotplugCallback cb) override { m_inner->setHotplugCallback(std::move(cb)); }
    bool reportsHotplug() const override { return m_inner->reportsHotplug(); }
    bool enumerate(unsigned short vid, std::vector<unsigned short>& pids) override { return m_inner->enumerate(vid, pids); }

private:
    struct Conn : HidConnection
    {
        Conn(std::unique_ptr<HidConnection> c, std::shared_ptr<Tamper> t, std::shared_ptr<std::mutex> m)
            : inner(std::move(c)), tamper(std::move(t)), mutex(std::move(m)) {}
        int write(const unsigned char* d, std::size_t n) override { return inner->write(d, n); }
        int readTimeout(unsigned char* d, std::size_t n, int ms) override
        {
            const int r = inner->readTimeout(d, n, ms);
            if (r == Packet::kPacketSize) {
                std::lock_guard<std::mutex> lock(*mutex);
                if (*tamper) {
                    QByteArray p(reinterpret_cast<const char*>(d), r);
                    (*tamper)(p);
                    std::memcpy(d, p.constData(), size_t(r));
                }
            }
            return r;
        }
        void close() override { inner->close(); }
        std::unique_ptr<HidConnection> inner;
        std::shared_ptr<Tamper> tamper;
        std::shared_ptr<std::mutex> mutex;
    };
    HidBackend* m_inner;
    std::shared_ptr<Tamper> m_tamper = std::make_shared<Tamper>();
    std::shared_ptr<std::mutex> m_mutex = std::make_shared<std::mutex>();
};

// A 16x16 amplifier (stand-in) on the bus, the program's object graph (the watcher, the
// device manager) and the scripted user; the device object is made by start() so a test can
// set the amplifier up first.
class DeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override { backend.addAmp(&amp); }

    void TearDown() override
    {
        root.shutDown();
        backend.removeAmp(&amp);
    }

    // Creates the device object; with waitLoaded, waits for the parameter image.
    void start(bool waitLoaded = true)
    {
        root.buildDevices(AppRoot::Only16x16);
        if (waitLoaded) {
            ASSERT_TRUE(waitLoad());
        }
    }

    // Waits for the next dspParamLoaded() of the device.
    bool waitLoad(int ms = 20000) { return TestRoot::waitLoad(dev.get(), ms); }
    // Lets the queue send everything and the replies come back.
    bool settle(int ms = 20000) { return TestRoot::settle(dev.get(), ms); }
    // Codes of the requests the amplifier received, in order, from index `from` on.
    QList<quint32> requestCodes(size_t from = 0) const { return TestRoot::requestCodes(amp, from); }
    // The same, with runs of one code (the chunks of a transfer) collapsed.
    QList<quint32> requestSteps(size_t from = 0) const { return TestRoot::requestSteps(amp, from); }

    StandinAmp amp;
    StandinBackend backend;
    TamperBackend tamper{&backend};
    ScriptedPrompt prompt;
    AppRoot root{TestRoot::settings(&tamper, &prompt)};
    std::unique_ptr<DevManager>& manager = root.manager;
    std::unique_ptr<HidWatcher>& watcher = root.watcher;
    std::unique_ptr<I16O16Param>& dev = root.dev16;
};
