#include "standin/standinbackend.h"
#include "standinclient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace StandinPacket;
namespace Cmd = StandinCmd;

namespace {

// Plug events as the backend reports them (from the stand-in's own thread).
struct PlugLog {
    std::mutex m;
    std::vector<bool> events;

    void attach(StandinBackend& b)
    {
        b.setHotplugCallback([this](bool arrived, unsigned short, unsigned short) {
            std::lock_guard<std::mutex> lk(m);
            events.push_back(arrived);
        });
    }
    std::vector<bool> get()
    {
        std::lock_guard<std::mutex> lk(m);
        return events;
    }
    // Polls every millisecond for up to five seconds until at least n events are logged.
    bool waitFor(size_t n)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (get().size() < n) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

// Builds a 28-byte record with the tag in word 0, the size in bytes in word 2 and the sum in word
// 3; the other words stay 0.
QByteArray record(quint32 tag, quint32 size, quint32 sum)
{
    QByteArray r(28, '\0');
    setWord(r, 0, tag);
    setWord(r, 2, size);
    setWord(r, 3, sum);
    return r;
}

QByteArray firmwareFile(int size)
{
    QByteArray f(size, '\0');
    for (int i = 0; i < size; ++i)
        f[i] = char((i * 31 + 5) & 0xFF);
    return f;
}

} // namespace

TEST(StandinUpgrade, LocalBootLoaderRoundTrip)
{
    StandinAmp amp(StandinConfig::for16x16());
    amp.setRebootTime(10);
    StandinBackend backend;
    PlugLog plugs;
    plugs.attach(backend);
    backend.addAmp(&amp);
    // One arrival for the freshly added amp.
    ASSERT_TRUE(plugs.waitFor(1));

    StandinClient app(backend.open(0x2018, 0x0103));
    ASSERT_TRUE(app.isOpen());
    // the loader's codes mean nothing to the application
    EXPECT_TRUE(app.transact(Cmd::UpgradeReady, QByteArray(), 20).isEmpty());

    ASSERT_FALSE(app.transact(Cmd::EnterUpgrade).isEmpty());
    int rc = 0;
    app.read(2000, &rc);
    EXPECT_EQ(rc, -1);                     // the device left the bus after its acknowledgement
    // Three events: the initial arrival, the drop after the acknowledgement, and the return in
    // loader mode.
    ASSERT_TRUE(plugs.waitFor(3));
    EXPECT_EQ(plugs.get(), (std::vector<bool> { true, false, true }));
    EXPECT_EQ(amp.mode(), StandinAmp::Mode::LocalLoader);
    EXPECT_EQ(app.send(Cmd::ReadDevInfo), -1);   // the old handle stays dead

    StandinClient bl(backend.open(0x2018, 0x0103));
    ASSERT_TRUE(bl.isOpen());
    // The loader in turn ignores ReadDevInfo.
    EXPECT_TRUE(bl.transact(Cmd::ReadDevInfo, QByteArray(), 20).isEmpty());
    EXPECT_FALSE(bl.transact(Cmd::UpgradeReady).isEmpty());

    const QByteArray fw = firmwareFile(1001);   // not a whole number of words
    ASSERT_TRUE(bl.writeChunked(Cmd::AppData, fw, 8, true));
    const QByteArray verify = bl.ask(Cmd::AppVerify, record(BootLoaderTags::kLocalUpgradeTag, 1001, wordSum(fw)));
    ASSERT_FALSE(verify.isEmpty());
    // The sum covers whole words only, so the 1001st byte leaves it equal to the sum of the first
    // 1000 bytes.
    EXPECT_EQ(word(verify, 3), wordSum(fw));
    EXPECT_EQ(word(verify, 3), wordSum(fw.left(1000)));

    ASSERT_FALSE(bl.transact(Cmd::AppFinish, record(BootLoaderTags::kLocalUpgradeTag, 1001, wordSum(fw))).isEmpty());
    // Two more events: the device leaves and comes back running the application.
    ASSERT_TRUE(plugs.waitFor(5));
    EXPECT_EQ(amp.mode(), StandinAmp::Mode::Application);
    EXPECT_EQ(amp.firmwareInstalls(), 1);
    EXPECT_EQ(amp.installedFirmware(), fw);

    StandinClient again(backend.open(0x2018, 0x0103));
    EXPECT_FALSE(again.ask(Cmd::ReadDevInfo).isEmpty());
}

TEST(StandinUpgrade, RemoteBootLoaderStaysOnTheBus)
{
    StandinAmp amp(StandinConfig::for8x12(0x0101));
    amp.setRebootTime(15);
    StandinBackend backend;
    PlugLog plugs;
    plugs.attach(backend);
    backend.addAmp(&amp);
    StandinClient cl(backend.open(0x2018, 0x0101));

    // Remote data sent before entering the remote loader gets no reply.
    EXPECT_TRUE(cl.transact(Cmd::RemoteAppData, chunk(0, 1, QByteArray("\x01\0\0\0", 4)), 20).isEmpty());
    ASSERT_FALSE(cl.transact(Cmd::RemoteEnterUpgrade).isEmpty());
    EXPECT_TRUE(amp.remoteLoaderActive());
    // not ready before the remote unit has rebooted; the poll goes on until it answers
    EXPECT_TRUE(cl.transact(Cmd::RemoteUpgradeReady, QByteArray(), 1).isEmpty());
    QByteArray ready;
    for (int i = 0; i < 200 && ready.isEmpty(); ++i)
        ready = cl.transact(Cmd::RemoteUpgradeReady, QByteArray(), 5);
    EXPECT_FALSE(ready.isEmpty());
    // the amplifier itself keeps answering
    EXPECT_FALSE(cl.ask(Cmd::ReadDevInfo).isEmpty());

    const QByteArray fw = firmwareFile(64);
    ASSERT_TRUE(cl.writeChunked(Cmd::RemoteAppData, fw, 8, true));
    // The record carries sum 0, yet word 3 of the answer reports the sum of what arrived.
    const QByteArray verify = cl.ask(Cmd::RemoteAppVerify, record(BootLoaderTags::kRemoteUpgradeTag, 64, 0));
    EXPECT_EQ(word(verify, 3), wordSum(fw));
    ASSERT_FALSE(cl.transact(Cmd::RemoteAppFinish, record(BootLoaderTags::kRemoteUpgradeTag, 64, wordSum(fw))).isEmpty());
    EXPECT_EQ(amp.remoteFirmwareInstalls(), 1);
    EXPECT_EQ(amp.installedRemoteFirmware(), fw);
    EXPECT_FALSE(amp.remoteLoaderActive());
    // Only the initial arrival is logged: the remote upgrade never takes the amplifier off the
    // bus.
    EXPECT_EQ(plugs.get(), std::vector<bool> { true });
}

TEST(StandinUpgrade, ForeignTagsAndImpossibleSizesAreRefused)
{
    StandinAmp amp(StandinConfig::for16x16());
    // Reboot time 0 lets the remote loader answer at once.
    amp.setRebootTime(0);
    StandinClient cl(amp.connect());
    ASSERT_FALSE(cl.transact(Cmd::RemoteEnterUpgrade).isEmpty());
    ASSERT_TRUE(cl.writeChunked(Cmd::RemoteAppData, firmwareFile(32), 8, true));

    // the local tag is not the remote loader's
    EXPECT_TRUE(cl.transact(Cmd::RemoteAppVerify, record(BootLoaderTags::kLocalUpgradeTag, 32, 0), 20).isEmpty());
    EXPECT_TRUE(cl.transact(Cmd::RemoteAppFinish, record(BootLoaderTags::kLocalUpgradeTag, 32, 0), 20).isEmpty());
    // Verify and finish with the local tag each count one mismatch.
    EXPECT_EQ(amp.tagMismatches(), 2);
    EXPECT_EQ(amp.remoteFirmwareInstalls(), 0);

    // tags shared with the program can be changed
    amp.setUpgradeTags(1, 2);
    // After setUpgradeTags(1, 2), the remote loader accepts tag 2.
    EXPECT_FALSE(cl.transact(Cmd::RemoteAppVerify, record(2, 32, 0)).isEmpty());

    // an announced total of 0 words or beyond 4 MiB is not taken
    for (quint32 total : { 0u, (1u << 20) + 1, 0xFFFFFFFFu }) {
        QByteArray pl = chunk(0, 8, QByteArray(32, 'a'));
        // Word 10 of the chunk payload holds the announced total in words. 0, 2^20 + 1 (past 4 MiB
        // of 4-byte words) and 0xFFFFFFFF are each answered with count 0.
        setWord(pl, 10, total);
        EXPECT_EQ(word(cl.ask(Cmd::RemoteAppData, pl), 1), 0u) << total;
    }
    // a size beyond what arrived sums only what arrived
    EXPECT_EQ(word(cl.ask(Cmd::RemoteAppVerify, record(2, 0xFFFFFFFF, 0)), 3), wordSum(firmwareFile(32)));
}
