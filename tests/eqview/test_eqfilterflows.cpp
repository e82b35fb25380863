// EQ filter import and export from the File menu's flows, over the stand-in.
#include "eqviewfixture.h"

#include "scenes/eqfilterflows.h"
#include "widgets/doublespinbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Notes how many band commands had reached the amplifier when each notice was shown.
class CountingPrompt : public RecordingPrompt
{
public:
    std::function<int()> sentSoFar;
    QList<int> sentAtNotice;
    void showNotice(const QString& text, const QString& title, bool withOk) override
    {
        sentAtNotice << (sentSoFar ? sentSoFar() : -1);
        RecordingPrompt::showNotice(text, title, withOk);
    }
};

} // namespace

class EQFilterFlowTest : public EQViewTest
{
protected:
    void SetUp() override
    {
        EQViewTest::SetUp();
        UserPrompt::setInstance(&counting);
        counting.sentSoFar = [this] { return amp ? int(sentBands().size()) : -1; };
    }
    void TearDown() override
    {
        UserPrompt::setInstance(nullptr);
        EQViewTest::TearDown();
    }
    QString write(const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral("filters.txt"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }
    // Forgets the notices of the load so far.
    void forget()
    {
        counting.notices.clear();
        counting.sentAtNotice.clear();
    }
    CountingPrompt counting;
    QTemporaryDir dir;
};

TEST_F(EQFilterFlowTest, ImportFillsTheLinkGroupThenReports)
{
    show();
    setAmpBand(1, 20, 1.0f, 777.0f, 4.0f, 1.0f, 9.0f);  // an all-pass band to be replaced
    ASSERT_TRUE(reload());
    dm->selectChannel(1);
    dm->setEQChannels({dm->channel(1), dm->channel(6)});
    ASSERT_TRUE(settle());
    amp->resetCounters();
    forget();

    const QString path = write("Filter Settings file\n\n"
                               "Filter  1: ON  PK       Fc   274 Hz  Gain  -9.6 dB  Q  5.000\n"
                               "Filter  2: ON  LS       Fc   105 Hz  Gain   7.0 dB  Q  0.700\n"
                               "Filter  3: ON  PK       Fc  1200 Hz  Gain  15.0 dB  Q  2.000\n");
    ASSERT_TRUE(EQFilterFlows::importFiltersFrom(path));
    ASSERT_TRUE(settle());
    // While the bands go out a line without OK; the report once the amplifier took them all.
    ASSERT_EQ(counting.notices.size(), 2);
    EXPECT_EQ(counting.notices[0].toStdString(), "EQ Filters|Sending the filters to the amplifier ...");
    EXPECT_EQ(counting.notices[1].toStdString(),
              "EQ Filters|Imported 2 filters, 1 skipped: LS at line 4\n"
              "Limited: gain 15.0 dB at line 5 set to 12.0 dB\nBands 3 to 31 set flat");
    EXPECT_EQ(counting.sentAtNotice.at(0), 0);
    EXPECT_EQ(counting.sentAtNotice.at(1), int(sentBands().size()));
    EXPECT_GE(sentBands().size(), size_t(2 * 31));
    for (int c : {1, 6}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(ampBand(c, 0, 1), 274.0f);
        EXPECT_EQ(ampBand(c, 0, 2), -9.6f);
        EXPECT_EQ(ampBand(c, 0, 3), 5.0f);
        EXPECT_EQ(ampBand(c, 1, 1), 1200.0f);
        EXPECT_EQ(ampBand(c, 1, 2), 12.0f);
        for (int b = 2; b < 31; ++b) {
            ASSERT_EQ(ampBand(c, b, 0), 1.0f) << b;
            ASSERT_EQ(ampBand(c, b, 1), float(DataManager::geqFrequencies()[b])) << b;
            ASSERT_EQ(ampBand(c, b, 2), 0.0f) << b;
            ASSERT_EQ(ampBand(c, b, 4), 0.0f) << b;
        }
    }
    // The strips show the imported values.
    EXPECT_EQ(panel()->slider(0)->frequencyBox()->value(), 274.0);
    EXPECT_EQ(panel()->slider(1)->gainBox()->value(), 12.0);
    EXPECT_FALSE(panel()->slider(20)->typeBox()->isHighlighted());
}

// A band the amplifier never confirms: no success is claimed, and the notice names the band
// and the output.
TEST_F(EQFilterFlowTest, AnUnconfirmedBandIsNamedInsteadOfTheReport)
{
    show();
    dm->selectChannel(2);
    dm->setEQChannels({dm->channel(2)});
    ASSERT_TRUE(settle());
    forget();
    // The last band's command goes unanswered, resends included. (A late reply makes the
    // link resend an earlier band, which then also counts towards the skip; that band may
    // fail too, but the last one always does.)
    amp->addFault({StandinFault::Silence, CmdEQBand, 30, -1, 0});
    const QString path = write("Filter  1: ON  PK       Fc   274 Hz  Gain  -9.6 dB  Q  5.000\n");
    EXPECT_FALSE(EQFilterFlows::importFiltersFrom(path));
    amp->clearFaults();
    ASSERT_TRUE(settle());
    const QStringList shown = counting.notices;
    ASSERT_FALSE(shown.isEmpty());
    for (const QString& t : shown)
        EXPECT_FALSE(t.contains("Imported")) << t.toStdString();
    const QString last = shown.last();
    EXPECT_TRUE(last.startsWith("EQ Filters|Bands not confirmed by the amplifier: ")) << last.toStdString();
    EXPECT_TRUE(last.contains("31 of CH3. They may not hold the imported values. Import the file again, or "
                              "choose Reload in the File menu to see what the amplifier holds."))
        << last.toStdString();
}

TEST_F(EQFilterFlowTest, ImportsThatChangeNothingSaySo)
{
    show();
    dm->setEQChannels({dm->channel(0)});
    ASSERT_TRUE(settle());
    amp->resetCounters();
    forget();
    const QString noFilters = write("Filter 1: ON LS Fc 105 Hz Gain 7.0 dB Q 0.70\nFilter 2: ON PK Fc 1,5 Hz\n");
    EXPECT_FALSE(EQFilterFlows::importFiltersFrom(noFilters));
    EXPECT_FALSE(EQFilterFlows::importFiltersFrom(dir.filePath(QStringLiteral("missing.txt"))));
    dm->setEQType(EqMode::GEQ);
    EXPECT_FALSE(EQFilterFlows::importFiltersFrom(noFilters));
    dm->setEQType(EqMode::PEQ);
    dm->setChnBypass(0, true);
    EXPECT_FALSE(EQFilterFlows::importFiltersFrom(noFilters));
    ASSERT_TRUE(settle());
    ASSERT_EQ(counting.notices.size(), 4);
    EXPECT_EQ(counting.notices[0].toStdString(),
              "EQ Filters|No peaking filter found in filters.txt: nothing was changed.\n"
              "2 filters of other types or unreadable lines");
    EXPECT_EQ(counting.notices[1].toStdString(), "EQ Filters|missing.txt cannot be read: nothing was changed.");
    EXPECT_EQ(counting.notices[2].toStdString(),
              "EQ Filters|EQ filters cannot be imported in GEQ mode: its bands keep fixed frequencies.");
    EXPECT_EQ(counting.notices[3].toStdString(),
              "EQ Filters|The EQ of CH1 is bypassed: switch the bypass off first. Nothing was changed.");
    EXPECT_TRUE(sentBands().empty());
}

TEST_F(EQFilterFlowTest, ExportWritesTheEnabledPeakingBandsAndReadsBack)
{
    show();
    setAmpBand(2, 0, 1.0f, 63.0f, -4.5f, 2.5f, 0.0f);
    setAmpBand(2, 1, 0.0f, 100.0f, 3.0f, 1.0f, 0.0f);   // off: left out
    setAmpBand(2, 2, 1.0f, 200.0f, 3.0f, 1.0f, 9.0f);   // all-pass: left out
    for (int b = 3; b < 31; ++b)
        setAmpBand(2, b, 0.0f, 1000.0f, 0.0f, 1.0f, 0.0f);
    setAmpBand(2, 30, 1.0f, 16000.0f, 6.0f, 8.5f, 0.0f);
    ASSERT_TRUE(reload());
    dm->selectChannel(2);
    forget();
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    {
        QFile old(path);  // an earlier file is replaced as a whole
        old.open(QIODevice::WriteOnly);
        old.write(QByteArray(5000, 'x'));
    }
    ASSERT_TRUE(EQFilterFlows::exportFiltersTo(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(),
              "Filter Settings file\n\nEQ of output CH3\n\n"
              "Filter  1: ON  PK       Fc    63 Hz  Gain  -4.5 dB  Q  2.500\n"
              "Filter  2: ON  PK       Fc 16000 Hz  Gain   6.0 dB  Q  8.500\n");
    ASSERT_EQ(counting.notices.size(), 1);
    EXPECT_EQ(counting.notices[0].toStdString(), "EQ Filters|2 filters of CH3 written to out.txt.");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});

    // Bypassed, the output still keeps that EQ, and that is what is exported.
    dm->setChnBypass(2, true);
    ASSERT_TRUE(settle());
    const QString bypassedPath = dir.filePath(QStringLiteral("bypassed.txt"));
    ASSERT_TRUE(EQFilterFlows::exportFiltersTo(bypassedPath));
    QFile b(bypassedPath);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll().toStdString(),
              "Filter Settings file\n\nEQ of output CH3\n\n"
              "Filter  1: ON  PK       Fc    63 Hz  Gain  -4.5 dB  Q  2.500\n"
              "Filter  2: ON  PK       Fc 16000 Hz  Gain   6.0 dB  Q  8.500\n");
    QFile::remove(bypassedPath);

    // A folder that cannot be written: told, and nothing is left behind.
    EXPECT_FALSE(EQFilterFlows::exportFiltersTo(dir.filePath(QStringLiteral("no/such/dir/out.txt"))));
    EXPECT_EQ(counting.notices.last().toStdString(), "EQ Filters|out.txt could not be written.");
}
