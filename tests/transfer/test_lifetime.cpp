// Destroying an engine while callers wait in its nested loops: each waiting call returns
// false and touches nothing of the engine (AddressSanitizer runs this too), and no request
// is left behind.
#include "common/testenv.h"
#include "standinfixture.h"
#include "protocol/packet.h"

#include <QPointer>
#include <QTimer>

TEST(EngineLifetime, DestroyedWhileCallersWaitInNestedLoops)
{
    auto* engine = new DataTransfer;
    int sent = 0;
    engine->setPacketSink([&](const UCharBuffer&) { ++sent; return true; });  // never answers
    engine->readBlock(CmdReadParams, 16556, nullptr, true, -1);               // pending, nobody waits

    bool innerDone = false;
    bool innerResult = true;
    QTimer::singleShot(5, [&] {
        // Inside the outer wait: a second waiting call, during which the engine goes.
        QTimer::singleShot(5, [&] { delete engine; });
        char buf[32];
        innerResult = engine->readBlock(CmdReadProductModel, 32, buf, false, -1);
        innerDone = true;
    });
    const char data[100] = {};
    const bool outer = engine->writeCmd(CmdWriteScene, data, 100, true, -1);
    EXPECT_TRUE(innerDone);
    EXPECT_FALSE(innerResult);
    EXPECT_FALSE(outer);
    EXPECT_EQ(sent, 3);
}

TEST(EngineLifetime, DestroyedWithItsThreadsMidLoad)
{
    StandinAmp amp(StandinConfig::for16x16());
    StandinBackend backend;
    backend.addAmp(&amp);
    HidBackend::install(&backend);
    amp.setLatencyUs(1000);
    {
        HidDevicePtr dev(new HidDevice);
        ASSERT_TRUE(dev->open(0x2018, {0x0103}));
        auto* engine = new DataTransfer;
        engine->setDevice(dev);
        QTimer::singleShot(50, [&] { delete engine; });
        QByteArray buf(16556, '\0');
        EXPECT_FALSE(engine->readBlock(CmdReadParams, 16556, buf.data(), true, 100000));
        const int sent = amp.requestCount(CmdReadParams);
        EXPECT_GT(sent, 0);
        EXPECT_LT(sent, 414);
        QTest::qWait(30);
        EXPECT_EQ(amp.requestCount(CmdReadParams), sent);  // its reader is gone with it
    }
    HidBackend::install(nullptr);
    backend.removeAmp(&amp);
}
