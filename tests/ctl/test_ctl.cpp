#include "ctlfixture.h"

#include "ctl/consoleprompt.h"
#include "ctl/parampath.h"
#include "ctl/tuningdiff.h"
#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/imagediff.h"
#include "device/paramimage.h"
#include "scenes/scenefile.h"
#include "protocol/cmdcode.h"
#include "standin/standindemo.h"

#include <QDir>
#include <QMap>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QtEndian>

#include <csignal>

#include <map>
#include <set>

namespace {

// A scene whose bytes differ from position to position; float fields stay finite.
QByteArray pattern(int size, char seed)
{
    // Each byte is the seed plus i modulo 251. So pattern(5, 3) gives 3, 4, 5, 6, 7, and byte 251
    // wraps back to the seed.
    QByteArray s(size, '\0');
    for (int i = 0; i < size; ++i)
        s[i] = char(seed + (i % 251));
    return s;
}

// A backend whose amplifier is there but may not be opened by this user.
class DenyingBackend : public HidBackend
{
public:
    // Plain open() fails as well, so no path through this backend yields a connection.
    std::unique_ptr<HidConnection> open(unsigned short, unsigned short) override { return nullptr; }
    std::unique_ptr<HidConnection> openChecked(unsigned short, unsigned short productId, HidOpenError* why) override
    {
        // The caller may pass no why. The product id picks the reason: 0x0103 is reported as
        // lacking permission and any other id as not present, so the outcome depends on which id
        // the program asks for.
        if (why)
            *why = productId == 0x0103 ? HidOpenError::NoPermission : HidOpenError::NotPresent;
        return nullptr;
    }
};

} // namespace

// ---- paths ------------------------------------------------------------------------------------

TEST(ParamPathTest, ParsesTheWindowsParametersAndRefusesWhatTheAmplifierHasNot)
{
    // One row per path: whether it is accepted and, if so, its kind plus zero-based output, input
    // and band indexes, with -1 where the path has none.
    const struct
    {
        const char* path;
        bool ok;
        ParamPath::Kind kind;
        int out, in, band;
    } cases[] = {
        {"out3.gain", true, ParamPath::Gain, 2, -1, -1},
        {"OUT3.Delay", true, ParamPath::Delay, 2, -1, -1},
        {"out12.eq.31", true, ParamPath::EQBand, 11, -1, 30},
        {"out3.eq.18.type", true, ParamPath::EQType, 2, -1, 17},
        {"out1.hp", true, ParamPath::HighPass, 0, -1, 31},
        {"out1.lp", true, ParamPath::LowPass, 0, -1, 32},
        {"in2.out5.level", true, ParamPath::InputLevel, 4, 1, -1},
        {"mic.volume", true, ParamPath::MicVolume, -1, -1, -1},
        {"submix", true, ParamPath::SubMix, -1, -1, -1},
        {"out13.gain", false, ParamPath::Gain, 0, 0, 0},     // 12 outputs here
        {"out0.gain", false, ParamPath::Gain, 0, 0, 0},
        {"out1.eq.32", false, ParamPath::Gain, 0, 0, 0},     // bands are 1..31
        {"out1.eq.0", false, ParamPath::Gain, 0, 0, 0},
        {"in9.out1.level", false, ParamPath::Gain, 0, 0, 0}, // 8 inputs here
        {"out1.volume", false, ParamPath::Gain, 0, 0, 0},
        {"", false, ParamPath::Gain, 0, 0, 0},
    };
    // parse is given 12 outputs and 8 inputs, so out13 and in9 fall outside. Paths are one-based:
    // out3 yields out 2 and eq.31 yields band 30, while hp and lp come out as bands 31 and 32,
    // right after the 31 EQ bands.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QString why;
        const auto p = ParamPath::parse(QString::fromLatin1(c.path), 12, 8, &why);
        // On a refusal the reason is printed, so a failing row shows why. Refused rows only need a
        // non-empty reason; their kind and indexes are never compared.
        ASSERT_EQ(p.has_value(), c.ok) << qPrintable(why);
        if (!c.ok) {
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        EXPECT_EQ(p->kind, c.kind);
        EXPECT_EQ(p->out, c.out);
        EXPECT_EQ(p->in, c.in);
        EXPECT_EQ(p->band, c.band);
    }
}

TEST(ConsolePromptTest, ProgressNoticesAreRecognisedOthersAreNot)
{
    QString what;
    // The percentage is taken off the end, and the text before it, without the trailing space,
    // goes into what.
    EXPECT_EQ(ConsolePrompt::progressPercent(QStringLiteral("Loading ... 42%"), &what), 42);
    EXPECT_EQ(what, QStringLiteral("Loading ..."));
    EXPECT_EQ(ConsolePrompt::progressPercent(QStringLiteral("Loading ... 100%")), 100);
    EXPECT_EQ(ConsolePrompt::progressPercent(QStringLiteral("Save succeeded")), -1);
    // A percentage above 100 is not taken as progress: 250 gives -1, just like text with no
    // percent sign.
    EXPECT_EQ(ConsolePrompt::progressPercent(QStringLiteral("at 250%")), -1);
}

// The list names parameters by their paths and units, keeps the EQ of a bypassed output
// (the amplifier keeps it too) and lists the default position apart.
TEST(TuningDiffTest, NamesEachChangedParameterAndNothingForEqualImages)
{
    ParamImage a(ImageLayout::i16o16());
    ParamImage b(ImageLayout::i16o16());
    // Two fresh images of the same layout have no differences at all.
    EXPECT_TRUE(tuningDifferences(a, b).isEmpty());
    b.setChnVolume(2, -6.0, true);
    b.setEQBand(0, 17, 1000, 3.0, 2.0, 1, true);
    b.setSource(2);
    b.setEQBand(4, 2, 250, -4.0, 1.0, 1, true);
    b.setChnBypass(4, true);
    b.setDefaultScene(3);
    // The expected lines follow the order tuningDifferences emits. setChnVolume(2) shows as out3
    // and EQ band 17 as eq.18, because printed paths are one-based.
    EXPECT_EQ(tuningDifferences(a, b),
              (QStringList{"source: HIGH-IN -> BT", "out1.eq.18.gain: 0.0 dB -> 3.0 dB", "out1.eq.18.q: 5.80 -> 2.00",
                           "out3.gain: 0.0 dB -> -6.0 dB", "CH05 EQ bypass: off -> on",
                           "out5.eq.3.freq: 31 Hz -> 250 Hz", "out5.eq.3.gain: 0.0 dB -> -4.0 dB",
                           "out5.eq.3.q: 5.80 -> 1.00", "Default scene position: set the default scene"}))
        << qPrintable(tuningDifferences(a, b).join(QLatin1Char('\n')));
    // With the last flag set, the default scene position line is left out, so the nine differences
    // above become 8.
    EXPECT_EQ(tuningDifferences(a, b, {}, {}, true).size(), 8) << "live parameters only";
}

// ---- exit codes -------------------------------------------------------------------------------

TEST_F(CtlTest, ExitStatusTellsUsageNoAmplifierNoPermissionAndInUse)
{
    // Usage mistakes never touch the bus.
    for (const QStringList& args : {QStringList{}, QStringList{"frobnicate"}, QStringList{"get", "--bogus"},
                                    QStringList{"get", "out1.volume"}, QStringList{"--json", "set", "out1.gain=-3"},
                                    QStringList{"scene", "load", "11"}, QStringList{"--demo", "4x4", "info"},
                                    QStringList{"--demo=4x4", "info"}, QStringList{"-q", "list"}}) {
        // Nothing is plugged yet, so a run that went on to the bus would end with ExitNoAmplifier.
        // ExitUsage therefore proves the arguments were refused first.
        SCOPED_TRACE(qPrintable(args.join(QLatin1Char(' '))));
        const CtlRun r = run(args);
        EXPECT_EQ(r.rc, ExitUsage);
        // Errors carry the program prefix on stderr, and nothing goes to stdout.
        EXPECT_TRUE(r.err.startsWith(QLatin1String("tavoctl: "))) << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty());
    }

    // Nothing plugged in.
    CtlRun r = run({"info"});
    EXPECT_EQ(r.rc, ExitNoAmplifier);
    EXPECT_TRUE(r.err.contains(QLatin1String("no amplifier"))) << qPrintable(r.err);

    // Plugged in, but held by another program: named, and left alone.
    plug();
    {
        // A DeviceLock taken in this process on the amplifier's key stands for another program. It
        // is released when the block ends, after which the same get succeeds.
        DeviceLock other(lockKey());
        ASSERT_TRUE(other.tryLock());
        const int before = amp->totalRequests();
        r = run({"get", "out1.gain"});
        EXPECT_EQ(r.rc, ExitInUse);
        EXPECT_TRUE(r.err.contains(QLatin1String("in use by"))) << qPrintable(r.err);
        EXPECT_FALSE(r.err.contains(QLatin1String("connects by itself"))) << qPrintable(r.err);
        // An unchanged request count shows the lock was checked before anything was sent to the
        // device.
        EXPECT_EQ(amp->totalRequests(), before);
    }
    EXPECT_EQ(run({"get", "out1.gain"}).rc, ExitOk);

    // Present, but this user may not open it: the fix is told.
    DenyingBackend denying;
    // From here on every open goes through DenyingBackend. TearDown installs nullptr, so the local
    // object is not left installed after it goes out of scope.
    HidBackend::install(&denying);
    r = run({"info"});
    EXPECT_EQ(r.rc, ExitNoPermission);
    // The message points the user at udev, the Linux device permission rules.
    EXPECT_TRUE(r.err.contains(QLatin1String("udev"))) << qPrintable(r.err);
}

// ---- list, info, get, set ---------------------------------------------------------------------

TEST_F(CtlTest, ListAndInfoDescribeTheAmplifierInJson)
{
    // An 8x12 amplifier with product id 0x0102 and a single stored scene at zero-based position 3,
    // which is also made the default.
    plug(StandinConfig::for8x12(0x0102));
    amp->setScene(3, pattern(SceneLayout::k8x12SceneSize, 7));
    amp->setPresenceMask(1u << 3);
    amp->setDefaultScene(3);

    CtlRun r = run({"--json", "list"});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    EXPECT_EQ(r.json().object().value("schema").toInt(), 1);
    const QJsonArray list = r.json().object().value("amplifiers").toArray();
    ASSERT_EQ(list.size(), 1) << qPrintable(r.out);
    const QJsonObject a = list[0].toObject();
    EXPECT_EQ(a.value("family").toString(), "8x12");
    EXPECT_EQ(a.value("productId").toString(), "0x0102");
    EXPECT_EQ(a.value("model").toString(), QString::fromLatin1(amp->config().modelString));
    // The product code is compared as 0x followed by eight upper-case hex digits. arg pads it to
    // eight digits, toUpper also raises the x, and replace turns 0X back into 0x.
    EXPECT_EQ(a.value("productCode").toString(), QStringLiteral("0x%1").arg(amp->config().productCode, 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x"));
    EXPECT_EQ(a.value("access").toObject().value("code").toString(), "ok");

    r = run({"info", "--json"});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    const QJsonObject i = r.json().object();
    EXPECT_EQ(i.value("outputs").toInt(), amp->config().outputs);
    EXPECT_EQ(i.value("scenePositions").toInt(), 10);
    // The default position is reported one-based, so setDefaultScene(3) reads back as 4.
    EXPECT_EQ(i.value("defaultScene").toInt(), 4);
    const QJsonArray scenes = i.value("scenes").toArray();
    ASSERT_EQ(scenes.size(), 10);
    // Only bit 3 of the presence mask is set, so only the fourth entry is present.
    for (int p = 0; p < 10; ++p)
        EXPECT_EQ(scenes[p].toObject().value("present").toBool(), p == 3) << p;

    r = run({"--json", "scene", "list"});
    ASSERT_EQ(r.rc, ExitOk);
    EXPECT_TRUE(r.json().object().value("scenes").toArray()[3].toObject().value("default").toBool());
    // Held by another program: the same fields, null where nothing could be read, and the
    // access as a code and in words.
    DeviceLock other(lockKey());   // the amplifier's lock
    ASSERT_TRUE(other.tryLock());
    r = run({"--json", "list"});
    const QJsonArray held = r.json().object().value("amplifiers").toArray();
    ASSERT_EQ(held.size(), 1) << qPrintable(r.out);
    const QJsonObject h = held[0].toObject();
    // The held entry must carry the same keys as the free one, so the JSON has one shape whether
    // or not the amplifier could be opened.
    EXPECT_EQ(QStringList(h.keys()), QStringList(a.keys()));
    EXPECT_EQ(h.value("family").toString(), "8x12");
    EXPECT_TRUE(h.value("model").isNull());
    EXPECT_EQ(h.value("access").toObject().value("code").toString(), "in-use");
    EXPECT_TRUE(h.value("access").toObject().value("text").toString().startsWith("in use by ")) << qPrintable(r.out);
}

TEST_F(CtlTest, SetReachesTheAmplifierSendsOnlyChangesAndGetReadsItBack)
{
    plug();
    // Several kinds of value in one run: a plain gain, an EQ band as freq,gain,q, a high-pass as
    // characteristic,freq,slope, a mute switch, an input-to-output level and the microphone
    // volume.
    CtlRun r = run({"set", "out3.gain=-6.5", "out3.eq.18=1000,3.5,2", "out3.hp=LINKWITZ,80,24", "out3.mute=on",
                    "in2.out5.level=-10", "mic.volume=4"});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    r = run({"--json", "get", "in2.out5.level"});
    EXPECT_DOUBLE_EQ(r.values().value("in2.out5.level").toDouble(), -10.0);
    ASSERT_EQ(run({"set", "source=BT"}).rc, ExitOk);

    r = run({"--json", "get", "out3.gain", "out3.eq.18", "out3.hp", "out3.mute", "source", "mic.volume"});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    const QJsonObject o = r.values();
    EXPECT_DOUBLE_EQ(o.value("out3.gain").toDouble(), -6.5);
    EXPECT_EQ(o.value("out3.eq.18").toObject().value("freq").toInt(), 1000);
    EXPECT_DOUBLE_EQ(o.value("out3.eq.18").toObject().value("gain").toDouble(), 3.5);
    // Q is compared only within 1e-6, while gain and frequency must match exactly.
    EXPECT_NEAR(o.value("out3.eq.18").toObject().value("q").toDouble(), 2.0, 1e-6);
    EXPECT_EQ(o.value("out3.hp").toObject().value("characteristic").toString(), "LINKWITZ");
    EXPECT_EQ(o.value("out3.hp").toObject().value("freq").toInt(), 80);
    EXPECT_EQ(o.value("out3.hp").toObject().value("slope").toInt(), 24);
    EXPECT_TRUE(o.value("out3.mute").toBool());
    EXPECT_EQ(o.value("source").toString(), "BT");
    EXPECT_DOUBLE_EQ(o.value("mic.volume").toDouble(), 4.0);

    // The same values again: nothing is sent.
    amp->resetCounters();
    // resetCounters zeroes the per-command counts just before. A zero for each code therefore
    // means none of these equal values produced a request.
    r = run({"set", "out3.gain=-6.5", "out3.eq.18=1000,3.5,2", "out3.hp=LINKWITZ,80,24", "source=BT"});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    EXPECT_EQ(amp->requestCount(CmdOutputChannel), 0);
    EXPECT_EQ(amp->requestCount(CmdEQBand), 0);
    EXPECT_EQ(amp->requestCount(CmdHighPass), 0);
    EXPECT_EQ(amp->requestCount(CmdSource), 0);

    // A value outside the window's range is refused before anything is sent.
    for (const char* bad : {"out1.gain=1", "out1.delay=15.5", "out1.eq.1=10,0,1", "out1.eq.1=1000,13,1",
                            "out1.eq.1=1000,0,0.5", "out1.phase=90", "out1.hp=BUTTERWOTH,80,10", "mic.volume=13",
                            "source=RADIO", "out1.mute=maybe"}) {
        SCOPED_TRACE(bad);
        amp->resetCounters();
        // Each bad value is paired with a valid out2.gain change. No CmdOutputChannel request
        // shows the whole command line was refused before even the valid part went out.
        r = run({"set", "out2.gain=-1", QString::fromLatin1(bad)});
        EXPECT_EQ(r.rc, ExitUsage);
        EXPECT_EQ(amp->requestCount(CmdOutputChannel), 0);
    }
}

namespace {
// Every live write the amplifier received since its counters were reset.
int liveWrites(const StandinAmp& amp)
{
    // Sums the request counts of the commands listed here. Scene writes, loads, saves, deletes and
    // the default position are not in the list, so only live parameter changes count.
    int n = 0;
    for (quint32 cmd : {CmdMainVolume, CmdSourceVolume, CmdInputEnable, CmdInputVolume, CmdEQBand, CmdHighPass, CmdLowPass,
                        CmdOutputChannel, CmdRelay, CmdSource, CmdSpeakerType, CmdSourcePriority, CmdSubMix, CmdRemoteTime,
                        CmdMicSettings, CmdMicEQBand, CmdMicHighPass, CmdMicLowPass})
        n += amp.requestCount(cmd);
    return n;
}
} // namespace

TEST_F(CtlTest, ApplyOfAGetDumpSendsNothingAndOfAnEditedOneOnlyTheChange)
{
    plug();
    // Values the text shows rounded (-6.25 prints as -6.2 or -6.3) must still read as equal.
    ASSERT_EQ(run({"set", "out3.gain=-6.25", "out3.eq.18=1000,3.5,5.8", "in2.out5.level=-10.05", "mic.volume=4"}).rc, ExitOk);
    const CtlRun dump = run({"get"});
    ASSERT_EQ(dump.rc, ExitOk) << qPrintable(dump.err);

    amp->resetCounters();
    // The dump from get goes back through stdin, named by -. An unchanged tuning must produce zero
    // live writes.
    CtlRun r = runWithInput({"apply", "-"}, dump.out.toUtf8());
    EXPECT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    EXPECT_EQ(liveWrites(*amp), 0);

    // Comments, blank lines and an edited line from a file: only that value goes out.
    QString edited = QStringLiteral("# saved tuning\n\n") + dump.out;
    // This relies on get printing out1.gain as 0.0 on a line of its own. If the dump format
    // changes, the replace matches nothing and the count of 1 below fails.
    edited.replace(QStringLiteral("out1.gain=0.0\n"), QStringLiteral("out1.gain=-3.0\n"));
    QFile f(path("tuning.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(edited.toUtf8());
    f.close();
    amp->resetCounters();
    r = run({"apply", path("tuning.txt")});
    EXPECT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    EXPECT_EQ(liveWrites(*amp), 1);
    EXPECT_EQ(amp->requestCount(CmdOutputChannel), 1);
    // get prints a single value with one decimal and a newline.
    EXPECT_EQ(run({"get", "out1.gain"}).out, QStringLiteral("-3.0\n"));

    // One bad line anywhere: a usage error naming the line, and nothing sent.
    const struct
    {
        const char* input;
        const char* says;
    } bad[] = {
        {"out1.gain=-4\nout2.gain=5\n", "<stdin>:2: "},
        {"out1.gain=-4\nout2.gain\n", "<stdin>:2: 'out2.gain' is not PATH=VALUE"},
        {"out1.gain=-4\nout99.gain=-1\n", "<stdin>:2: "},
        {"# nothing\n\n", "holds no PATH=VALUE line"},
    };
    // Each input has a valid first line: out2.gain=5 is out of range, out2.gain lacks =, out99
    // does not exist, and the last input holds only a comment and a blank line. The whole input is
    // refused, so even the valid first line is not sent. Messages name stdin as <stdin> with the
    // line number.
    for (const auto& b : bad) {
        SCOPED_TRACE(b.input);
        amp->resetCounters();
        r = runWithInput({"apply", "-"}, QByteArray(b.input));
        EXPECT_EQ(r.rc, ExitUsage);
        EXPECT_TRUE(r.err.contains(QLatin1String(b.says))) << qPrintable(r.err);
        EXPECT_EQ(liveWrites(*amp), 0);
    }
    // A file that cannot be opened is a usage error for apply, whereas eq import of a missing file
    // further down is ExitRefused.
    EXPECT_EQ(run({"apply", path("missing.txt")}).rc, ExitUsage);
}

TEST_F(CtlTest, DashIsStandardInputAndOutputForFiles)
{
    plug();
    ASSERT_EQ(run({"set", "out1.eq.1=100,-3,2", "out1.gain=-5"}).rc, ExitOk);

    // EQ filters through the standard streams: export to stdout, import from stdin.
    CtlRun r = run({"eq", "export", "1", "-"});
    // eq export to - writes the filters to stdout, captured in r.out, and no file named - may
    // appear in the working folder.
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    ASSERT_FALSE(r.out.isEmpty());
    EXPECT_FALSE(QFile::exists(QStringLiteral("-")));
    ASSERT_EQ(runWithInput({"eq", "import", "2", "-"}, r.out.toUtf8()).rc, ExitOk);
    // After the import, output 2's band 1 prints the same as output 1's.
    EXPECT_EQ(run({"get", "out2.eq.1"}).out, run({"get", "out1.eq.1"}).out);

    // A scene file through stdout is the file export writes, byte for byte; from stdin it
    // goes into a position.
    r = run({"scene", "export", "-"});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    ASSERT_EQ(run({"scene", "export", path("cur.scene")}).rc, ExitOk);
    QFile f(path("cur.scene"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The scene is compared as Latin-1 because run() collects stdout in a QString, and Latin-1
    // maps each byte to one character and back unchanged.
    EXPECT_EQ(r.out.toLatin1(), f.readAll());
    ASSERT_EQ(run({"set", "out1.gain=-9"}).rc, ExitOk);
    // out1.gain was set to -9 first. Reading -5.0 after importing into position 4 shows the import
    // changed the current tuning too, not only the stored position.
    r = runWithInput({"scene", "import", "-", "4"}, r.out.toLatin1());
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    EXPECT_EQ(run({"get", "out1.gain"}).out, QStringLiteral("-5.0\n"));
    // Bytes that are no scene file are refused, not reported as a usage error.
    EXPECT_EQ(runWithInput({"scene", "import", "-", "4"}, QByteArray("junk")).rc, ExitRefused);
}

TEST_F(CtlTest, SetFailsWhenTheAmplifierDoesNotAcknowledge)
{
    plug();
    // A first info run lets the amplifier answer normally before the fault is added.
    ASSERT_EQ(run({"info"}).rc, ExitOk);
    amp->addFault({StandinFault::Silence, CmdOutputChannel, 0, -1, 0});
    const CtlRun r = run({"set", "out1.gain=-3"});
    EXPECT_EQ(r.rc, ExitRefused) << qPrintable(r.err);
}

// ---- scenes -----------------------------------------------------------------------------------

TEST_F(CtlTest, SceneCommandsSaveLoadDeleteAndMoveFiles)
{
    plug();
    constexpr int kSize = SceneLayout::k16x16SceneSize;
    ASSERT_EQ(run({"set", "out1.gain=-7"}).rc, ExitOk);
    // Scene numbers on the command line are one-based: saving to 2 sets bit 1 and stores the first
    // kSize bytes of the current image in position 1.
    ASSERT_EQ(run({"scene", "save", "2"}).rc, ExitOk);
    EXPECT_TRUE(amp->presenceMask() & (1u << 1));
    EXPECT_EQ(amp->scene(1), amp->image().left(kSize));

    // Loading an empty position is refused; a stored one is recalled.
    EXPECT_EQ(run({"scene", "load", "5"}).rc, ExitRefused);
    amp->setScene(4, pattern(kSize, 3));
    amp->setPresenceMask(amp->presenceMask() | (1u << 4));
    ASSERT_EQ(run({"scene", "load", "5"}).rc, ExitOk);
    EXPECT_EQ(amp->image().left(kSize), pattern(kSize, 3));
    ASSERT_EQ(run({"scene", "default", "2"}).rc, ExitOk);
    // scene default 2 is stored as zero-based 1.
    EXPECT_EQ(amp->defaultScene(), 1);

    // Export, then import into another position.
    const QString file = path("one.dspcfg3");
    ASSERT_EQ(run({"scene", "export", file}).rc, ExitOk);
    const SceneFileRecord rec = readSceneFile(file, SceneFamily::I16O16);
    ASSERT_TRUE(rec.isValid());
    EXPECT_EQ(rec.data, amp->image().left(kSize));
    ASSERT_EQ(run({"scene", "import", file, "7"}).rc, ExitOk);
    EXPECT_TRUE(amp->presenceMask() & (1u << 6));
    // The import stores the file's data after correctSceneCrossovers has adjusted it, so the
    // expected bytes are built the same way rather than taken raw.
    QByteArray expected = rec.data;
    correctSceneCrossovers(expected, SceneFamily::I16O16);
    EXPECT_EQ(amp->scene(6), expected);

    // A file of the other family, or no scene file at all, is refused.
    QFile junk(path("junk.dspcfg3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(100, 'x'));
    junk.close();
    // 100 bytes of x are no scene file, and the 8x12 file below is well formed but of the other
    // family. Neither sets position 3's bit.
    EXPECT_EQ(run({"scene", "import", junk.fileName(), "3"}).rc, ExitRefused);
    ASSERT_TRUE(writeSceneFile(path("small.dspcfg2"), SceneFamily::I8O12, pattern(SceneLayout::k8x12SceneSize, 1), 8, 12, 0));
    EXPECT_EQ(run({"scene", "import", path("small.dspcfg2"), "3"}).rc, ExitRefused);
    EXPECT_FALSE(amp->presenceMask() & (1u << 2));

    // Deleting asks; without a terminal and without --yes it is refused.
    CtlRun r = run({"scene", "delete", "7"});
    EXPECT_EQ(r.rc, ExitRefused);
    EXPECT_TRUE(r.err.contains(QLatin1String("--yes"))) << qPrintable(r.err);
    EXPECT_TRUE(amp->presenceMask() & (1u << 6));
    ASSERT_EQ(run({"--yes", "scene", "delete", "7"}).rc, ExitOk);
    EXPECT_FALSE(amp->presenceMask() & (1u << 6));
}

// ---- backup and restore -----------------------------------------------------------------------

namespace {
// Every file of a folder by name, with its bytes.
QMap<QString, QByteArray> folderContents(const QString& dir)
{
    QMap<QString, QByteArray> files;
    // Hidden entries are listed too, so a hidden file left in the folder changes the result.
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(fi.absoluteFilePath());
        if (f.open(QIODevice::ReadOnly))
            files.insert(fi.fileName(), f.readAll());
    }
    return files;
}
} // namespace

TEST_F(CtlTest, ABackupThatFailsPartWayLeavesTheEarlierOneWhole)
{
    plug();
    constexpr int kSize = SceneLayout::k16x16SceneSize;
    for (int p : {1, 6})
        amp->setScene(p, pattern(kSize, char(p + 3)));
    amp->setPresenceMask((1u << 1) | (1u << 6));
    const QString dir = path("car");
    ASSERT_EQ(run({"backup", dir}).rc, ExitOk);
    const QMap<QString, QByteArray> before = folderContents(dir);
    ASSERT_EQ(before.size(), 4);   // the current tuning, two scenes, the manifest
    // The entries beside the backup folder are recorded, so anything the failed run leaves in the
    // parent shows as a difference.
    const QStringList siblings = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // A changed tuning, and the amplifier leaves when the second scene is chosen for reading:
    // the new current tuning and first scene would have been written over the old ones by then.
    ASSERT_EQ(run({"set", "out1.gain=-7"}).rc, ExitOk);
    amp->setScene(1, pattern(kSize, 42));
    amp->addFault({StandinFault::Unplug, CmdSelectScene, 1, 1, -1});
    // --yes is needed from now on because the folder already holds a backup.
    CtlRun r = run({"backup", "--yes", dir});
    EXPECT_EQ(r.rc, ExitRefused);
    // The failed replacement leaves the earlier files byte for byte, including the old current
    // tuning.
    EXPECT_EQ(folderContents(dir), before);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), siblings)
        << "nothing left beside the backup";

    // Back on the bus: the replacement goes through whole.
    amp->clearFaults();
    amp->plug();
    r = run({"backup", "--yes", dir});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    const QMap<QString, QByteArray> after = folderContents(dir);
    EXPECT_EQ(after.keys(), before.keys());
    // The current tuning file must differ, since out1.gain changed after the first backup.
    EXPECT_NE(after.value(QStringLiteral("current.dspcfg3")), before.value(QStringLiteral("current.dspcfg3")));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), siblings);

    // A folder that holds something else is no backup to replace.
    QDir().mkpath(path("docs"));
    QFile other(path("docs/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // docs holds notes.txt, which no backup writes, so the run is refused even with --yes and the
    // file stays.
    EXPECT_EQ(run({"backup", "--yes", path("docs")}).rc, ExitRefused);
    EXPECT_TRUE(QFile::exists(path("docs/notes.txt")));
}

TEST_F(CtlTest, RestoreOfAChangedAmplifierGivesBackTheSameImageByteForByte)
{
    plug();
    constexpr int kSize = SceneLayout::k16x16SceneSize;
    // Four scenes, each with its own seed: p*11+1 gives 1, 23, 56 and 100.
    for (int p : {0, 2, 5, 9})
        amp->setScene(p, pattern(kSize, char(p * 11 + 1)));
    amp->setPresenceMask((1u << 0) | (1u << 2) | (1u << 5) | (1u << 9));
    // Zero-based 2, which the dry run below reports as default scene 3.
    amp->setDefaultScene(2);
    // The current tuning: scene 3 with edits on top.
    ASSERT_EQ(run({"scene", "load", "3"}).rc, ExitOk);
    ASSERT_EQ(run({"set", "out1.gain=-4", "out2.eq.3=500,-2,1.5", "source=SPDIF"}).rc, ExitOk);

    ASSERT_EQ(run({"set", "mic.volume=5", "submix=SPDIF,0.5"}).rc, ExitOk);
    // The submix block is read apart from image() and compared on its own after the restore.
    const QByteArray subMix = amp->subMixBlock();
    const QByteArray image = amp->image();
    QByteArray scenes[10];
    for (int p = 0; p < 10; ++p)
        scenes[p] = amp->scene(p);
    const quint32 presence = amp->presenceMask();

    const QString dir = path("backup");
    CtlRun r = run({"backup", dir});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    EXPECT_TRUE(r.err.isEmpty()) << "no progress bar without a terminal: " << qPrintable(r.err);
    for (int p : {0, 2, 5, 9})
        EXPECT_TRUE(QFile::exists(QDir(dir).filePath(wholeSceneFileName(p, SceneFamily::I16O16)))) << p;
    QFile mf(QDir(dir).filePath("manifest.json"));
    ASSERT_TRUE(mf.open(QIODevice::ReadOnly));
    const QJsonObject manifest = QJsonDocument::fromJson(mf.readAll()).object();
    EXPECT_EQ(manifest.value("family").toString(), "16x16");
    EXPECT_EQ(manifest.value("model").toString(), "FENN-1");
    EXPECT_FALSE(manifest.value("firmware").toString().isEmpty());
    EXPECT_FALSE(manifest.value("date").toString().isEmpty());

    // Change everything a user could: live edits, a stored scene replaced, one deleted,
    // one added, the default moved.
    ASSERT_EQ(run({"set", "out1.gain=-20", "out4.delay=3", "out2.eq.3=800,5,3", "source=BT", "out5.hp=BESSEL,200,12"}).rc, ExitOk);
    ASSERT_EQ(run({"scene", "save", "6"}).rc, ExitOk);
    ASSERT_EQ(run({"scene", "save", "8"}).rc, ExitOk);
    ASSERT_EQ(run({"--yes", "scene", "delete", "10"}).rc, ExitOk);
    ASSERT_EQ(run({"scene", "default", "1"}).rc, ExitOk);
    ASSERT_EQ(run({"set", "out7.gain=-2", "mic.volume=-3", "submix=BT,1"}).rc, ExitOk);
    ASSERT_NE(amp->image(), image);

    // The dry run lists what would change and changes nothing.
    const QByteArray changed = amp->image();
    r = run({"restore", dir, "--dry-run"});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    // Scene 6 differs because save 6 replaced the backed-up scene. Scene 8 was saved only after
    // the backup, so it is deleted. Scene 10 was deleted, so it is written back. The default
    // returns from 1 to 3, which is zero-based 2.
    for (const char* line : {"scene 6: write (differs)", "scene 8: delete", "scene 10: write (empty now)",
                             "default scene: 1 -> 3", "current: out1.gain: -20.0 dB -> -4.0 dB"})
        EXPECT_TRUE(r.out.contains(QLatin1String(line))) << line << "\n" << qPrintable(r.out);
    // --dry-run must leave the image exactly as it was.
    EXPECT_EQ(amp->image(), changed);

    r = run({"restore", dir});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    EXPECT_EQ(amp->image(), image);
    EXPECT_EQ(amp->subMixBlock(), subMix);
    EXPECT_EQ(amp->presenceMask(), presence);
    // All ten positions are compared, empty ones included, so an extra write to a position the
    // backup left empty would show.
    for (int p = 0; p < 10; ++p)
        EXPECT_EQ(amp->scene(p), scenes[p]) << "position " << p + 1;

    // Nothing left to do afterwards.
    r = run({"restore", "--dry-run", dir});
    // A dry run right after a restore prints exactly this one line.
    EXPECT_EQ(r.out, QStringLiteral("nothing to change\n"));
}

// A restore whose differences live commands can carry sends exactly those: the changed
// output record, the microphone settings and the one changed microphone EQ band; no scene
// is written or recalled and nothing equal goes out again.
TEST_F(CtlTest, RestoreSendsOnlyTheCommandsOfWhatDiffers)
{
    plug();
    // The default position is set before the backup and never changed afterwards, so no
    // default-scene command is expected.
    amp->setDefaultScene(0);
    ASSERT_EQ(run({"set", "out3.gain=-6", "out9.delay=2", "mic.volume=4", "submix=BT,0.5"}).rc, ExitOk);
    const QString dir = path("backup");
    ASSERT_EQ(run({"backup", dir}).rc, ExitOk);
    const QByteArray image = amp->image();
    const QByteArray subMix = amp->subMixBlock();

    ASSERT_EQ(run({"set", "out3.gain=-12", "mic.volume=-2"}).rc, ExitOk);
    // The microphone EQ has no path of its own: its second band changes on the amplifier.
    QByteArray block = amp->subMixBlock();
    // 4 * (17 + 5) = 88. The band's frequency is read as a little-endian float 4 bytes further on,
    // at offset 92, and raised by 3 Hz.
    constexpr int kBand2 = 4 * (17 + 5);
    const int band2Freq = int(qFromLittleEndian<float>(block.constData() + kBand2 + 4));
    qToLittleEndian<float>(float(band2Freq + 3), block.data() + kBand2 + 4);
    amp->setSubMixBlock(block);

    CtlRun r = run({"restore", dir, "--dry-run"});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    // Each line shows the amplifier's present value first and the backup's after the arrow, so the
    // band reads band2Freq + 3 -> band2Freq.
    EXPECT_EQ(r.out, QStringLiteral("current: out3.gain: -12.0 dB -> -6.0 dB\ncurrent: mic.volume: -2.0 dB -> 4.0 dB\n"
                                    "current: Microphone EQ band 2 frequency: %1 Hz -> %2 Hz\n")
                         .arg(band2Freq + 3).arg(band2Freq));

    amp->resetCounters();
    r = run({"restore", dir});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    EXPECT_EQ(amp->image(), image);
    EXPECT_EQ(amp->subMixBlock(), subMix);

    // Every command that can change the amplifier, live or scene. Counting all of them catches any
    // write beyond the three expected.
    const std::set<quint32> writes{
        CmdMainVolume, CmdSourceVolume, CmdInputEnable, CmdInputVolume, CmdEQBand,
        CmdHighPass, CmdLowPass, CmdOutputChannel, CmdRelay, CmdSource,
        CmdSpeakerType, CmdSourcePriority, CmdRemoteTime, CmdSetDefaultScene,
        CmdSubMix, CmdMicSettings, CmdMicEQBand,
        CmdMicHighPass, CmdMicLowPass, quint32(CmdWriteScene),
        quint32(CmdWriteScenePart), quint32(CmdLoadScene), quint32(CmdSaveScene), quint32(CmdDeleteScene)};
    std::map<quint32, int> sent;
    for (const StandinAmp::Request& q : amp->requestLog())
        if (writes.count(q.command))
            ++sent[q.command];
    // One request each: the changed output record, the microphone settings and the one microphone
    // EQ band. These are the commands that carry out3.gain, mic.volume and band 2.
    const std::map<quint32, int> expected{
        {CmdOutputChannel, 1}, {CmdMicSettings, 1}, {CmdMicEQBand, 1}};
    EXPECT_EQ(sent, expected);

    EXPECT_EQ(run({"restore", "--dry-run", dir}).out, QStringLiteral("nothing to change\n"));
}

// Tunings that differ in bytes no live command sets (two recalled scenes) still come back
// byte for byte: then the current tuning travels through a scene position, which gets its
// own content back afterwards.
TEST_F(CtlTest, RestoreCarriesTheTuningThroughASceneWhenLiveCommandsCannotReachIt)
{
    plug();
    constexpr int kSize = SceneLayout::k16x16SceneSize;
    amp->setScene(0, pattern(kSize, 3));
    amp->setScene(1, pattern(kSize, 40));
    // 0b11 marks positions 0 and 1 as present.
    amp->setPresenceMask(0b11);
    amp->setDefaultScene(0);
    // scene load 1 recalls position 0, seed 3, as the tuning the backup keeps. Loading 2
    // afterwards swaps in the seed-40 scene.
    ASSERT_EQ(run({"scene", "load", "1"}).rc, ExitOk);
    const QByteArray image = amp->image();
    const QString dir = path("backup");
    ASSERT_EQ(run({"backup", dir}).rc, ExitOk);
    ASSERT_EQ(run({"scene", "load", "2"}).rc, ExitOk);
    ASSERT_NE(amp->image(), image);

    amp->resetCounters();
    const CtlRun r = run({"restore", dir});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    EXPECT_EQ(amp->image(), image);
    EXPECT_EQ(amp->scene(0), pattern(kSize, 3));
    EXPECT_EQ(amp->scene(1), pattern(kSize, 40));
    int recalls = 0;
    for (const StandinAmp::Request& q : amp->requestLog())
        recalls += q.command == quint32(CmdLoadScene) ? 1 : 0;
    // The whole restore contains a single CmdLoadScene, yet both stored scenes end with their own
    // bytes.
    EXPECT_EQ(recalls, 1);
}

TEST_F(CtlTest, RestoreRefusesAnotherFamilyAndDamagedBackups)
{
    plug();
    const QString dir = path("b16");
    ASSERT_EQ(run({"backup", dir}).rc, ExitOk);
    // A second backup into the same folder needs --yes.
    EXPECT_EQ(run({"backup", dir}).rc, ExitRefused);
    EXPECT_EQ(run({"--yes", "backup", dir}).rc, ExitOk);

    plug(StandinConfig::for8x12());
    const QByteArray before = amp->image();
    CtlRun r = run({"restore", dir});
    // The backup is of the 16x16 family and the plugged amplifier is 8x12. The message names the
    // backup's family, and the image stays untouched.
    EXPECT_EQ(r.rc, ExitRefused);
    EXPECT_TRUE(r.err.contains(QLatin1String("16x16"))) << qPrintable(r.err);
    EXPECT_EQ(amp->image(), before);

    plug();
    QFile cur(QDir(dir).filePath("current.dspcfg3"));
    // Cutting current.dspcfg3 to 100 bytes is enough for the backup to be reported as damaged.
    ASSERT_TRUE(cur.resize(100));
    r = run({"restore", dir});
    EXPECT_EQ(r.rc, ExitRefused);
    EXPECT_TRUE(r.err.contains(QLatin1String("damaged"))) << qPrintable(r.err);
    // A folder that does not exist is a usage error, not a refusal.
    EXPECT_EQ(run({"restore", path("nowhere")}).rc, ExitUsage);
}

TEST_F(CtlTest, ProgressBarOnlyOnATerminal)
{
    plug();
    amp->setScene(0, pattern(SceneLayout::k16x16SceneSize, 1));
    amp->setPresenceMask(1);
    // errTty true stands for a terminal on stderr. The bar redraws with carriage returns and
    // reaches 100%.
    CtlRun r = run({"backup", path("tty")}, true);
    ASSERT_EQ(r.rc, ExitOk);
    EXPECT_TRUE(r.err.contains(QLatin1Char('\r'))) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains(QLatin1String("100%"))) << qPrintable(r.err);
    // --yes because the folder now holds the first backup.
    r = run({"--yes", "backup", path("tty")}, false);
    ASSERT_EQ(r.rc, ExitOk);
    EXPECT_FALSE(r.err.contains(QLatin1Char('\r'))) << qPrintable(r.err);
}

// ---- EQ files ---------------------------------------------------------------------------------

TEST_F(CtlTest, EqExportOfOneOutputImportsIntoAnother)
{
    plug();
    // Two bands of output 1 are set, so the export carries more than one filter.
    ASSERT_EQ(run({"set", "out1.eq.1=100,-3,2", "out1.eq.2=1000,4.5,1.2"}).rc, ExitOk);
    const QString file = path("filters.txt");
    CtlRun r = run({"eq", "export", "1", file});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    r = run({"eq", "import", "2", file});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    r = run({"--json", "get", "out2.eq.1", "out2.eq.2"});
    const QJsonObject o = r.values();
    EXPECT_EQ(o.value("out2.eq.1").toObject().value("freq").toInt(), 100);
    EXPECT_DOUBLE_EQ(o.value("out2.eq.1").toObject().value("gain").toDouble(), -3.0);
    EXPECT_EQ(o.value("out2.eq.2").toObject().value("freq").toInt(), 1000);
    EXPECT_DOUBLE_EQ(o.value("out2.eq.2").toObject().value("gain").toDouble(), 4.5);

    // A missing EQ file is refused, while output number 17 is rejected as a usage error.
    EXPECT_EQ(run({"eq", "import", "2", path("missing.txt")}).rc, ExitRefused);
    EXPECT_EQ(run({"eq", "export", "17", file}).rc, ExitUsage);
}

// ---- several amplifiers ----------------------------------------------------------------------

// Two amplifiers of one model on the bus: the plugged one (serial "A1") and a second
// ("B2"), each with its own lock.
class TwoAmpsTest : public CtlTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the backend is installed before either amplifier is added.
        CtlTest::SetUp();
        StandinConfig a = StandinConfig::for16x16();
        a.serial = "A1";
        plug(a);
        StandinConfig b = StandinConfig::for16x16();
        b.serial = "B2";
        second = std::make_unique<StandinAmp>(b);
        backend.addAmp(second.get());
    }
    void TearDown() override
    {
        // The second amplifier is removed here because the base TearDown removes only the plugged
        // one.
        backend.removeAmp(second.get());
        CtlTest::TearDown();
    }
    std::unique_ptr<StandinAmp> second;
};

TEST_F(TwoAmpsTest, ListShowsBothAndDeviceChoosesEachByPathSerialOrNumber)
{
    CtlRun r = run({"--json", "list"});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    const QJsonArray list = r.json().object().value("amplifiers").toArray();
    ASSERT_EQ(list.size(), 2) << qPrintable(r.out);
    const StandinAmp* amps[] = {amp.get(), second.get()};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject o = list[i].toObject();
        // Numbers start at 1 in the order the amplifiers were added, so A1 comes first.
        EXPECT_EQ(o.value("number").toInt(), i + 1);
        EXPECT_EQ(o.value("path").toString().toStdString(), backend.pathOf(amps[i]));
        EXPECT_EQ(o.value("serial").toString(), i == 0 ? "A1" : "B2");
        EXPECT_EQ(o.value("family").toString(), "16x16");
        EXPECT_EQ(o.value("model").toString(), "FENN-1");
        EXPECT_EQ(o.value("access").toObject().value("code").toString(), "ok");
    }
    // The text: one line each, number, path and serial first.
    r = run({"list"});
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << qPrintable(r.out);
    // The text form starts each line with number, path, serial and family, separated by tabs.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2\t%1\tB2\t16x16").arg(QString::fromStdString(backend.pathOf(second.get())))))
        << qPrintable(lines[1]);

    const QString pathA = QString::fromStdString(backend.pathOf(amp.get()));
    const QString pathB = QString::fromStdString(backend.pathOf(second.get()));
    struct Case { const char* name; QString device; StandinAmp* target; StandinAmp* other; const char* gain; };
    // Each row uses its own gain, so the values read back show which amplifier each run reached.
    // The last A1 row sets -6.5 and the last B2 row sets -7.5, which are checked after the loop.
    const Case cases[] = {
        {"number 2", "2", second.get(), amp.get(), "-2.5"},
        {"serial A1", "A1", amp.get(), second.get(), "-3.5"},
        {"path of the second", pathB, second.get(), amp.get(), "-4.5"},
        {"number 1", "1", amp.get(), second.get(), "-5.5"},
        {"path of the first", pathA, amp.get(), second.get(), "-6.5"},
        {"serial B2", "B2", second.get(), amp.get(), "-7.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int otherBefore = c.other->totalRequests();
        const int targetBefore = c.target->totalRequests();
        r = run({"--device", c.device, "set", QStringLiteral("out2.gain=%1").arg(QLatin1String(c.gain))});
        ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
        EXPECT_GT(c.target->totalRequests(), targetBefore);
        EXPECT_EQ(c.other->totalRequests(), otherBefore);
        // Read back from the same amplifier by another of its names.
        const QString byPath = QString::fromStdString(backend.pathOf(c.target));
        // Reading back by path checks that the value landed on the target, whichever name selected
        // it.
        EXPECT_EQ(run({"--device", byPath, "get", "out2.gain"}).out, QStringLiteral("%1\n").arg(QLatin1String(c.gain)));
    }
    // The two kept their own last values.
    EXPECT_EQ(run({"--device", "1", "get", "out2.gain"}).out, QStringLiteral("-6.5\n"));
    EXPECT_EQ(run({"--device", "2", "get", "out2.gain"}).out, QStringLiteral("-7.5\n"));
    // list --device: only that one.
    r = run({"--json", "--device", "B2", "list"});
    ASSERT_EQ(r.json().object().value("amplifiers").toArray().size(), 1) << qPrintable(r.out);
    EXPECT_EQ(r.json().object().value("amplifiers").toArray()[0].toObject().value("number").toInt(), 2);

    // A name that fits none: nothing is opened.
    for (const char* none : {"3", "0", "C3", "/dev/hidraw99"}) {
        SCOPED_TRACE(none);
        const int before = amp->totalRequests() + second->totalRequests();
        r = run({"--device", none, "info"});
        EXPECT_EQ(r.rc, ExitNoAmplifier);
        EXPECT_TRUE(r.err.contains(QStringLiteral("no amplifier is %1").arg(QLatin1String(none)))) << qPrintable(r.err);
        EXPECT_EQ(amp->totalRequests() + second->totalRequests(), before);
    }
}

TEST_F(TwoAmpsTest, OneAmplifierHeldDoesNotBlockTheOther)
{
    // Another program holds the first.
    DeviceLock other(lockKey(amp.get()));
    ASSERT_TRUE(other.tryLock());
    const int heldBefore = amp->totalRequests();

    CtlRun r = run({"--json", "list"});
    ASSERT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    const QJsonArray list = r.json().object().value("amplifiers").toArray();
    ASSERT_EQ(list.size(), 2) << qPrintable(r.out);
    const QJsonObject held = list[0].toObject();
    EXPECT_EQ(held.value("access").toObject().value("code").toString(), "in-use");
    // The lock was taken in this test's own process, so the text names this process's pid.
    EXPECT_TRUE(held.value("access").toObject().value("text").toString().contains(QStringLiteral("pid %1").arg(QCoreApplication::applicationPid())))
        << qPrintable(r.out);
    EXPECT_TRUE(held.value("model").isNull());
    EXPECT_EQ(held.value("serial").toString(), "A1");
    EXPECT_EQ(QStringList(held.keys()), QStringList(list[1].toObject().keys()));
    EXPECT_EQ(list[1].toObject().value("access").toObject().value("code").toString(), "ok");

    // The second is free to use; the first is refused, and without --device the message
    // says how to reach the other one.
    EXPECT_EQ(run({"--device", "2", "set", "out1.gain=-3"}).rc, ExitOk);
    r = run({"--device", "A1", "get", "out1.gain"});
    EXPECT_EQ(r.rc, ExitInUse);
    // Without --device the held first amplifier is still the one chosen; the run does not switch
    // to the free second one.
    r = run({"get", "out1.gain"});
    EXPECT_EQ(r.rc, ExitInUse);
    EXPECT_TRUE(r.err.contains(QLatin1String("--device"))) << qPrintable(r.err);
    EXPECT_EQ(amp->totalRequests(), heldBefore);
}

// The window's device object takes the lock of the amplifier it opened, not of its family:
// tavoctl reaches the other amplifier of the same model meanwhile.
TEST_F(TwoAmpsTest, TheWindowHoldsOnlyTheAmplifierItOpened)
{
    std::FILE* sink = std::tmpfile();
    // A ConsolePrompt writing to a temporary file stands in for the window's user, so notices
    // shown while the device opens are captured there.
    ConsolePrompt window(sink, false);
    UserPrompt::setInstance(&window);
    DevManager manager;
    auto dev = std::make_unique<I16O16Param>(nullptr);
    // The device object opens by itself once constructed, so the test only waits.
    ASSERT_TRUE(TestEnv::waitFor([&] { return dev->isOpen(); }, 5000));
    EXPECT_EQ(dev->devicePath().toStdString(), backend.pathOf(amp.get()));
    EXPECT_EQ(dev->deviceSerial(), "A1");
    // Another program (its lock, as tavoctl's second run in another process would take it)
    // finds the first held and the second free.
    EXPECT_FALSE(DeviceLock::heldBy(lockKey(amp.get())).isEmpty());
    EXPECT_TRUE(DeviceLock::heldBy(lockKey(second.get())).isEmpty());
    // Destroying the device object releases its lock.
    dev.reset();
    EXPECT_TRUE(DeviceLock::heldBy(lockKey(amp.get())).isEmpty());
    UserPrompt::setInstance(nullptr);
    std::fclose(sink);
}

// ---- the lock, from the window's side ---------------------------------------------------------

TEST_F(CtlTest, WindowDeviceWaitsWhileTheAmplifierIsHeldAndConnectsWhenItIsFree)
{
    plug();
    // The lock is taken before the device object is built, so its first attempt already finds it
    // held.
    auto other = std::make_unique<DeviceLock>(lockKey());
    ASSERT_TRUE(other->tryLock());
    std::FILE* sink = std::tmpfile();
    ConsolePrompt window(sink, false);   // records what the window would show
    UserPrompt::setInstance(&window);
    DevManager manager;
    I16O16Param dev(nullptr);
    EXPECT_FALSE(dev.isOpen());
    EXPECT_FALSE(dev.heldElsewhere().isEmpty());
    // Zero requests: the held lock stops the device before anything is sent.
    EXPECT_EQ(amp->totalRequests(), 0);
    // takeNotices returns what has been shown so far, and exactly one notice names the holder.
    const QStringList shown = window.takeNotices();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QLatin1String("The amplifier is in use by "))) << qPrintable(shown[0]);
    UserPrompt::setInstance(nullptr);
    std::fclose(sink);

    // Releasing the lock is all it takes: the device retries on its own and opens within five
    // seconds.
    other.reset();
    ASSERT_TRUE(TestEnv::waitFor([&] { return dev.isOpen(); }, 5000));
    EXPECT_TRUE(dev.heldElsewhere().isEmpty());

    // Now the window holds it: tavoctl is turned away, and the window's device stays.
    const CtlRun r = run({"info"});
    EXPECT_EQ(r.rc, ExitInUse);
    // The refused tavoctl run leaves the window's connection open.
    EXPECT_TRUE(dev.isOpen());
}

// ---- firmware ---------------------------------------------------------------------------------

TEST_F(CtlTest, UpgradeRunsTheWindowsFlowWithItsQuestionAnsweredByYes)
{
    plug();
    // 1000 bytes of i*7 give a recognisable image to compare after the install.
    QByteArray fw(1000, '\0');
    for (int i = 0; i < fw.size(); ++i)
        fw[i] = char(i * 7);
    const QString file = path("FENN-1_APP_V2.1.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fw);
    f.close();

    // The flow asks before the reboot; nobody can answer, so nothing happens.
    CtlRun r = run({"upgrade", file});
    EXPECT_EQ(r.rc, ExitRefused);
    EXPECT_TRUE(r.err.contains(QLatin1String("Device will reboot and enter upgrade process!"))) << qPrintable(r.err);
    EXPECT_EQ(amp->firmwareInstalls(), 0);

    r = run({"--yes", "upgrade", file});
    EXPECT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains(QLatin1String("Upgrade success!"))) << qPrintable(r.err);
    EXPECT_EQ(amp->firmwareInstalls(), 1);
    EXPECT_EQ(amp->installedFirmware(), fw);

    EXPECT_EQ(run({"upgrade", path("missing.bin")}).rc, ExitUsage);
    QFile empty(path("FENN-1_APP_V2.2.bin"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // An empty firmware file gets past the question with --yes, but the flow refuses it with its
    // own message.
    r = run({"--yes", "upgrade", empty.fileName()});
    EXPECT_EQ(r.rc, ExitRefused);
    EXPECT_TRUE(r.err.contains(QLatin1String("Invaid package !"))) << qPrintable(r.err);
}

TEST_F(CtlTest, UpgradeChecksTheDemosFileNameAndGoesOnThroughInterruptsInTheBootLoader)
{
    // The demo amplifier reports a real firmware version, so the file name is checked.
    plug(StandinDemo::config(QStringLiteral("16x16")));
    QByteArray fw(4000, '\0');
    for (int i = 0; i < fw.size(); ++i)
        fw[i] = char(i * 13);
    auto firmwareFile = [&](const char* name) {
        QFile f(path(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fw);
        return f.fileName();
    };
    // This amplifier refuses V2.1 but accepts V1.2 below, so which names pass depends on the
    // firmware version the demo reports.
    CtlRun r = run({"--yes", "upgrade", firmwareFile("FENN-1_APP_V2.1.bin")});
    EXPECT_EQ(r.rc, ExitRefused);
    EXPECT_TRUE(r.err.contains(QLatin1String("Invaid package !"))) << qPrintable(r.err);
    EXPECT_EQ(amp->firmwareInstalls(), 0);

    struct sigaction before;
    // The SIGINT disposition is saved before the run, so the end of the test can check it was put
    // back.
    sigaction(SIGINT, nullptr, &before);
    // Ctrl+C, then a termination request, while the amplifier is in its boot loader.
    int raised = 0;
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (raised == 0 && amp->mode() == StandinAmp::Mode::LocalLoader) {
            raised = 1;
            std::raise(SIGINT);
            std::raise(SIGTERM);
        }
    });
    poke.start(1);
    r = run({"--yes", "upgrade", firmwareFile("FENN-1_APP_V1.2.bin")});
    poke.stop();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(r.rc, ExitOk) << qPrintable(r.err);
    EXPECT_EQ(amp->firmwareInstalls(), 1);
    EXPECT_EQ(amp->installedFirmware(), fw);
    // Both signals arrive together, yet the notice that they are ignored appears only once.
    EXPECT_EQ(r.err.count(QLatin1String("are ignored until it has finished")), 1) << qPrintable(r.err);

    // Afterwards the signals are handled as before.
    struct sigaction after;
    sigaction(SIGINT, nullptr, &after);
    // Only SIGINT's handler is compared with the one saved before the run.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
