// Soak: random live edits of every kind through the data manager, on both families, while
// the stand-in amplifier loses requests, loses, delays, damages and repeats replies at
// random and is unplugged and plugged in again now and then. At the end the tool's image
// must be the amplifier's, byte for byte, and nothing may be left waiting.
//
// TAVO_SOAK_SEED=<n> replays a run (the seed is printed); TAVO_SOAK_SECONDS=<s> sets the
// edit time per family (default 15).
#include "common/rootfixture.h"
#include "common/testenv.h"

#include "core/timing.h"
#include "core/userprompt.h"
#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "model/datamanager.h"
#include "model/outputchannel.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "usb/datatransfer.h"
#include "usb/hidwatcher.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <memory>
#include <random>

namespace {

// Sets the global timing scale for as long as the object lives and puts the previous scale back in
// the destructor, so the scaled timing also ends when an ASSERT leaves the test early.
class ScopedTimeScale
{
public:
    explicit ScopedTimeScale(double scale) : m_old(Timing::scale()) { Timing::setScale(scale); }
    ~ScopedTimeScale() { Timing::setScale(m_old); }

private:
    // Scale that was in effect at construction; the destructor restores it.
    double m_old;
};

// Notices are kept, never shown.
class SoakPrompt : public UserPrompt
{
public:
    // Every notice text is collected here; the test only reports how many there were.
    QStringList notices;
    void showNotice(const QString& text, const QString&, bool) override { notices << text; }
    void closeNotice() override {}
    void closeNoticeAfter(int) override {}
    // Each question is answered yes at once; the dialogs below return empty results.
    bool askQuestion(const QString&) override { return true; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(const QString&, const QString&) override { return {}; }
};

// toUInt fails when the variable is unset or not an unsigned number, and then the fixed default
// seed is used, so a plain run is repeatable.
quint32 soakSeed()
{
    bool ok = false;
    const quint32 s = qEnvironmentVariable("TAVO_SOAK_SEED").toUInt(&ok);
    return ok ? s : 20261215u;
}

// Unset, unparsable, zero or negative values all fall back to 15 seconds of edits per family.
int soakSeconds()
{
    bool ok = false;
    const int s = qEnvironmentVariable("TAVO_SOAK_SECONDS").toInt(&ok);
    return ok && s > 0 ? s : 15;
}

// Bytes that differ; the first few are printed with both values, for replaying a seed.
int countMismatches(const QByteArray& tool, const QByteArray& amp, const char* what)
{
    // A size difference returns the larger size as the count, so it always shows as a failure even
    // when one side is empty.
    if (tool.size() != amp.size()) {
        std::printf("%s: sizes differ, tool %d, amplifier %d\n", what, int(tool.size()), int(amp.size()));
        return int(std::max(tool.size(), amp.size()));
    }
    int n = 0;
    for (int i = 0; i < tool.size(); ++i) {
        if (tool[i] == amp[i])
            continue;
        // Every differing byte is counted, but only the first eight are printed.
        if (++n <= 8)
            std::printf("%s: byte %d: tool %02x, amplifier %02x\n", what, i, quint8(tool[i]), quint8(amp[i]));
    }
    return n;
}

struct Family
{
    const char* name;
    bool is16x16;
};

// gtest calls this to print the parameter in failure messages instead of its raw bytes.
void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

class Soak : public ::testing::TestWithParam<Family>
{
protected:
    void SetUp() override
    {
        amp = std::make_unique<StandinAmp>(GetParam().is16x16 ? StandinConfig::for16x16()
                                                               : StandinConfig::for8x12(0x0101));
        backend.addAmp(amp.get());
        root.buildDevices();
        root.buildDataManager();
    }
    void TearDown() override
    {
        root.shutDown();
        backend.removeAmp(amp.get());
    }

    // Returns the device object of the family under test, seen through its ImageDevice base.
    ImageDevice* device() const
    {
        return GetParam().is16x16 ? static_cast<ImageDevice*>(dev16.get()) : static_cast<ImageDevice*>(dev8.get());
    }
    // True only when the device is open, its parameters are loaded and no load is running; it
    // gates the edits and the final waits.
    bool ready() const
    {
        ImageDevice* d = device();
        return d->isOpen() && d->isParamLoaded() && !d->isLoading();
    }

    // One random edit of a random kind, as the pages make them.
    void randomEdit(std::mt19937& rng)
    {
        // `pick` draws inclusive integers in [lo, hi]; `real` draws doubles in [lo, hi).
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        // The max(1, …) keeps the ranges valid on zero counts: with 0 outputs, `chn` comes from
        // pick(0, 0) and is 0.
        const int outs = std::max(1, manager->outputCount());
        const int ins = std::max(1, manager->maxInputCount());
        const int chn = pick(0, outs - 1);
        ImageDevice* d = device();
        // 18 outcomes: EQ band edits take cases 0 to 2, so 3 in 18 edits, and case 17 falls to the
        // default branch.
        switch (pick(0, 17)) {
        case 0: case 1: case 2: {  // EQ band on the link group
            dm->selectChannel(chn);
            const int band = pick(0, DataManager::kEQBandCount - 1);
            switch (pick(0, 4)) {
            case 0: dm->setEQGain(band, real(-12, 12)); break;
            case 1: dm->setEQFrequency(band, pick(20, 20000)); break;
            case 2: dm->setEQQValue(band, real(0.4, 10)); break;
            case 3: dm->setEQEnabled(band, pick(0, 1)); break;
            default: dm->setEQFilterType(band, pick(0, 2)); break;
            }
            break;
        }
        case 3: {  // crossovers
            dm->selectChannel(chn);
            const int band = pick(0, 1) ? DataManager::kHighPassBand : DataManager::kLowPassBand;
            switch (pick(0, 2)) {
            case 0: dm->setEQFrequency(band, pick(20, 20000)); break;
            case 1: dm->setEQEnabled(band, pick(0, 8)); break;
            default: dm->setEQFilterType(band, pick(0, 2)); break;
            }
            break;
        }
        case 4: {  // links: a new link group, then an edit on it
            QList<OutputChannel*> group{dm->channel(chn)};
            const int partner = pick(0, outs - 1);
            if (partner != chn)
                group << dm->channel(partner);
            dm->selectChannel(chn);
            dm->setEQChannels(group);
            dm->setEQGain(pick(0, DataManager::kEQBandCount - 1), real(-6, 6));
            break;
        }
        case 5: case 6: dm->setChnVolume(chn, real(-40, 6), dm->isOutputEnabled(chn)); break;   // gain
        case 7: dm->setChnVolume(chn, dm->getChnVolume(chn), pick(0, 1)); break;                // mute
        case 8: dm->setChnPhase(chn, pick(0, 1) ? 180.0 : 0.0); break;                          // phase
        case 9: dm->setChnDelay(chn, real(0, DataManager::kDelayMax), false); break;             // delay
        case 10: dm->setChnBypass(chn, pick(0, 1)); break;
        case 11: dm->setInputVolume(chn, pick(0, ins - 1), real(0, 1)); break;                  // input levels
        // Any subset of the inputs: with 4 inputs, the mask is drawn from 0 to 15.
        case 12: dm->setInputEnableMask(chn, pick(0, (1 << ins) - 1)); break;                   // input mask
        case 13: dm->setSource(pick(0, 4)); break;
        // The conditional operator picks one of two void calls: a sub channel or a sub gain.
        case 14: pick(0, 1) ? dm->setSubChn(pick(0, 4)) : dm->setSubGain(float(real(0, 1))); break;  // sub mix
        case 15: {  // microphone settings
            switch (pick(0, 4)) {
            case 0: d->setMicOn(pick(0, 1)); break;
            case 1: d->setMicVolume(float(real(-20, 10))); break;
            case 2: d->setMicEcho(float(real(-20, 10))); break;
            case 3: d->setMicTreble(float(real(-12, 12))); break;
            default: d->setMicBass(float(real(-12, 12))); break;
            }
            break;
        }
        case 16: {  // microphone EQ
            const int f = pick(0, 6);
            switch (pick(0, 2)) {
            case 0: d->setMicEQFreq(f, float(pick(20, 20000))); break;
            case 1: d->setMicEQGain(f, float(real(-12, 12))); break;
            default: d->setMicEQQ(f, float(real(0.5, 8))); break;
            }
            break;
        }
        // Case 17 puts the chosen channel back in a link group of its own and selects it, so later
        // EQ edits go to that channel alone until case 4 links channels again.
        default: dm->setEQChannels({dm->channel(chn)}); dm->selectChannel(chn); break;
        }
    }

    SoakPrompt prompt;
    // Owned here; the backend only gets the raw pointer in SetUp and gives it back in TearDown.
    std::unique_ptr<StandinAmp> amp;
    StandinBackend backend;
    TAVO_TEST_GRAPH(&backend, &prompt);
};

} // namespace

TEST_P(Soak, EveryEditEndsOnTheAmplifierDespiteLostLateDamagedAndRepeatedPackets)
{
    // A twentieth of real time: a resend after 50 ms, a late reply 75 ms after its request.
    ScopedTimeScale scale(0.05);
    // The 16x16 family uses the base seed and the 8x12 family uses base + 1. The printed seed
    // includes that offset.
    const quint32 seed = soakSeed() + (GetParam().is16x16 ? 0u : 1u);
    const int seconds = soakSeconds();
    std::mt19937 rng(seed);

    // The spy exists before the first load, so the count taken before the fresh load below
    // includes every earlier dspParamLoaded.
    QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
    ASSERT_TRUE(TestEnv::waitFor([&] { return ready(); }, 20000)) << "first load";
    DataTransfer* transfer = device()->transfer();
    int liveFailures = 0;
    QObject ctx;
    // `ctx` is the connection's context object: the connection ends when `ctx` is destroyed at the
    // end of the test, before the locals the lambda captures by reference go away.
    QObject::connect(transfer, &DataTransfer::requestFailed, &ctx, [&](CmdCode cmd) {
        // The mask leaves the low 17 bits free, so codes 0x20000000 to 0x2001FFFF count. This is
        // the same set the chaos filter below aims at.
        if ((quint32(cmd) & 0xFFFE0000u) == 0x20000000u)
            ++liveFailures;
    });

    StandinChaos chaos;
    chaos.seed = seed;
    // All five fault kinds get the same setting of 20.
    chaos.lostRequests = chaos.lostReplies = chaos.lateReplies = chaos.damagedReplies = chaos.duplicatedReplies = 20;
    // The delay is in microseconds: with the 0.05 scale, answerMs(1500) is 75 ms, which makes
    // 75000 µs.
    chaos.lateUs = qint64(Timing::answerMs(1500)) * 1000;  // after the tool's resend
    chaos.commandMask = 0xFFFE0000u;                  // the live parameter commands
    chaos.commandValue = 0x20000000u;
    amp->setChaos(chaos);

    // A few unplug/replug cycles spread over the run.
    const int replugs = 2 + int(seed % 2);
    QList<qint64> replugAt;
    // The replugs are spread evenly over the run: for 15 s and 3 replugs they come at 3750, 7500
    // and 11250 ms; for 2 replugs at 5000 and 10000 ms.
    for (int i = 1; i <= replugs; ++i)
        replugAt << qint64(seconds) * 1000 * i / (replugs + 1);

    int edits = 0;
    int done = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        if (!replugAt.isEmpty() && clock.elapsed() >= replugAt.first()) {
            replugAt.removeFirst();
            // The amp stays unplugged for a time drawn from 200 to 3000 and scaled by Timing::ms.
            // It is drawn from the same generator as the edits.
            amp->replugAfter(Timing::ms(std::uniform_int_distribution<int>(200, 3000)(rng)));
            ++done;
        }
        // The user edits while the pages show a loaded amplifier, not faster than the
        // queue goes.
        if (ready() && device()->queuedCount() < 4) {
            randomEdit(rng);
            ++edits;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }

    // Quiet line: everything queued must end, and the last replug must have loaded again.
    amp->setChaos(StandinChaos());
    // The wait allows up to 30 s for the device to be ready with nothing queued in the device and
    // nothing pending in the transfer. The message reports both counts if it times out.
    ASSERT_TRUE(TestEnv::waitFor([&] { return ready() && device()->queuedCount() == 0 && transfer->pendingCount() == 0; },
                                 30000))
        << "something hung: queued " << device()->queuedCount() << ", pending " << transfer->pendingCount();
    // The predicate is never true, so this simply waits the full scaled time. That lets replies
    // delayed before the chaos was cleared arrive; the result is ignored.
    TestEnv::waitFor([] { return false; }, Timing::answerMs(3000));  // late replies still under way
    // Checked again after the wait, because replies that arrived late could have started another
    // load.
    ASSERT_TRUE(ready());

    // Fault counts are read before the fresh load below.
    const StandinChaosCounts faults = amp->chaosCounts();
    const int imageMismatches = countMismatches(device()->image().bytes(), amp->image(), "image");
    const int mixMismatches = countMismatches(device()->subMixBlock(), amp->subMixBlock(), "sub mix");

    // A fresh load brings exactly the same image.
    const int loads = int(loaded.count());
    dm->loadDspConfigs();
    ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > loads && ready(); }, 20000));
    // The bytes the tool reads back now must match the amp as well as the image it built up from
    // edits.
    const int afterLoad = countMismatches(device()->image().bytes(), amp->image(), "image after a fresh load");

    std::printf("soak %s: seed %u, %d s, edits %d, faults injected %d (lost requests %d, lost replies %d, "
                "late %d, damaged %d, duplicated %d), replugs %d, live commands failed %d, notices %d, "
                "mismatches: %d (image %d, sub mix %d, after a fresh load %d)\n",
                GetParam().name, seed, seconds, edits, faults.total(), faults.lostRequests, faults.lostReplies,
                faults.lateReplies, faults.damagedReplies, faults.duplicatedReplies, done, liveFailures,
                int(prompt.notices.size()), imageMismatches + mixMismatches + afterLoad, imageMismatches,
                mixMismatches, afterLoad);
    // Flushes the summary so it appears before gtest's own output.
    std::fflush(stdout);

    // Over 100 edits, at least one injected fault and every scheduled replug must have happened
    // for the run to count.
    EXPECT_GT(edits, 100);
    EXPECT_GT(faults.total(), 0);
    EXPECT_EQ(done, replugs);
    EXPECT_EQ(imageMismatches, 0) << "seed " << seed;
    EXPECT_EQ(mixMismatches, 0) << "seed " << seed;
    EXPECT_EQ(afterLoad, 0) << "seed " << seed;
}

// Names the two instances from `is16x16` instead of gtest's numeric suffixes.
INSTANTIATE_TEST_SUITE_P(BothFamilies, Soak,
                         ::testing::Values(Family{"16x16", true}, Family{"8x12", false}),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             return std::string(info.param.is16x16 ? "Family16x16" : "Family8x12");
                         });
