// Room measurements on the curve view: import from the File menu, Auto EQ, apply as one undo
// step, and the measurements the settings store brings back at start, over the stand-in.
#include "eqviewfixture.h"

#include "audio/sweepmeasurement.h"
#include "core/configmanger.h"
#include "eq/eqautoeq.h"
#include "model/edithistory.h"
#include "model/measurementstore.h"
#include "scenes/measurementflows.h"
#include "ui/eq/autoeqdialog.h"
#include "ui/eq/measuredialog.h"
#include "ui/eq/measurementbar.h"
#include "ui/shell/homepage.h"
#include "ui/shell/titlebar.h"

#include <QAction>
#include <QLabel>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTranslator>

#include <array>

namespace {

// Answers the file choosers with set paths.
class PathPrompt : public RecordingPrompt
{
public:
    QString path;
    QString savePath;
    QString openFileName(const QString&, const QString&, const QString&) override { return path; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return savePath; }
};

// A room response as a measurement program exports it: flat at 80 dB with a 9 dB peak at
// 1 kHz and a 6 dB dip at 250 Hz, 24 points per octave.
QByteArray roomResponse()
{
    QByteArray text = "* Measurement data measured by a sweep\n* Source: test\n"
                      "Freq(Hz) SPL(dB) Phase(degrees)\n";
    for (double f = 20.0; f <= 20000.0; f *= std::pow(2.0, 1.0 / 24.0)) {
        const double spl = 80.0 + eqPeakDb(1000.0, 9.0, 2.0, f) + eqPeakDb(250.0, -6.0, 1.5, f);
        text += QByteArray::number(f, 'f', 3) + ' ' + QByteArray::number(spl, 'f', 3) + " 0.0\n";
    }
    return text;
}

} // namespace

class MeasurementTest : public EQViewTest
{
protected:
    void SetUp() override
    {
        EQViewTest::SetUp();
        UserPrompt::setInstance(&files);
    }
    void TearDown() override
    {
        if (AutoEQDialog* d = AutoEQDialog::current())
            delete d;
        if (MeasureDialog* d = MeasureDialog::current())
            delete d;
        for (int c = 0; c < MeasurementStore::kChannelCount; ++c)
            ConfigManger::instance()->setMeasurementPath(c, QString());
        UserPrompt::setInstance(nullptr);
        EQViewTest::TearDown();
    }
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }
    // Waits for both families' command queues.
    bool settleAll()
    {
        return TestEnv::waitFor([&] { return dev16->queuedCount() == 0 && dev8->queuedCount() == 0; }, 20000);
    }
    // Runs a File menu entry by its object name; false when it is missing or disabled.
    bool runMenu(const char* name)
    {
        std::unique_ptr<QMenu> menu(titleBar()->buildFileMenu());
        auto* a = menu->findChild<QAction*>(QLatin1String(name));
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        return true;
    }
    MeasurementStore* store() const { return dm->measurements(); }
    MeasurementBar* bar() const { return home()->measurementBar(); }

    // Import on output chn, Auto EQ, apply: the amplifier holds the fitted bands, the other
    // bands are untouched, and one undo takes them all back.
    void importFitApply(const StandinConfig& config, EqMode mode, int chn)
    {
        show(config);
        dm->setEQType(mode);
        dm->selectChannel(chn);
        ASSERT_TRUE(settleAll());
        files.path = write(QStringLiteral("room.txt"), roomResponse());
        ASSERT_TRUE(runMenu("ImportMeasurementAction"));
        ASSERT_TRUE(store()->has(chn));
        EXPECT_EQ(store()->measurement(chn)->name, QStringLiteral("room.txt"));
        EXPECT_TRUE(bar()->isVisible());

        ASSERT_TRUE(runMenu("AutoEQAction"));
        AutoEQDialog* dialog = AutoEQDialog::current();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->channel(), chn);
        EXPECT_EQ(dialog->bandsBox()->isHidden(), mode == EqMode::GEQ);
        dialog->bandsBox()->setValue(4);
        ASSERT_TRUE(dialog->preview()) << files.notices.join('\n').toStdString();
        const EQAutoResult fit = *dialog->result();
        EXPECT_EQ(store()->previewChannel(), chn);
        EXPECT_LT(fit.rmsAfter, fit.rmsBefore * 0.6);
        ASSERT_FALSE(fit.changed.isEmpty());
        // The fit cuts the 1 kHz peak.
        bool cutsPeak = false;
        for (int b : fit.changed)
            cutsPeak |= fit.bands[b].frequency > 700 && fit.bands[b].frequency < 1400 && fit.bands[b].gain < -2.0;
        EXPECT_TRUE(cutsPeak);

        std::array<std::array<float, 3>, EQSlot::BandCount> before{};
        for (int b = 0; b < EQSlot::BandCount; ++b)
            before[b] = {ampBand(chn, b, 1), ampBand(chn, b, 2), ampBand(chn, b, 3)};
        const int steps = dm->history()->undoCount();
        amp->resetCounters();
        ASSERT_TRUE(dialog->apply()) << files.notices.join('\n').toStdString();
        ASSERT_TRUE(settleAll());
        EXPECT_EQ(AutoEQDialog::current(), nullptr);  // closed after the apply
        EXPECT_EQ(store()->previewChannel(), -1);
        EXPECT_EQ(dm->history()->undoCount(), steps + 1);
        // The notice names the output, the bands set and the deviation before and after.
        ASSERT_FALSE(files.notices.isEmpty());
        EXPECT_TRUE(files.notices.last().contains(QStringLiteral("CH%1: %2 bands set; deviation over ")
                                                      .arg(chn + 1)
                                                      .arg(fit.changed.size())))
            << files.notices.last().toStdString();

        for (const SentBand& s : sentBands())
            EXPECT_TRUE(fit.changed.contains(s.slot)) << "band " << s.slot << " sent but not changed";
        for (int b = 0; b < EQSlot::BandCount; ++b) {
            SCOPED_TRACE(b);
            if (fit.changed.contains(b)) {
                EXPECT_EQ(ampBand(chn, b, 1), float(fit.bands[b].frequency));
                EXPECT_NEAR(ampBand(chn, b, 2), fit.bands[b].gain, 1e-4);
                EXPECT_NEAR(ampBand(chn, b, 3), fit.bands[b].q, 1e-4);
                if (mode == EqMode::GEQ) {
                    EXPECT_EQ(ampBand(chn, b, 1), before[b][0]);  // gains only
                }
            } else {
                EXPECT_EQ(ampBand(chn, b, 1), before[b][0]);
                EXPECT_EQ(ampBand(chn, b, 2), before[b][1]);
                EXPECT_EQ(ampBand(chn, b, 3), before[b][2]);
            }
        }

        ASSERT_TRUE(dm->undo());
        ASSERT_TRUE(settleAll());
        for (int b = 0; b < EQSlot::BandCount; ++b) {
            EXPECT_EQ(ampBand(chn, b, 1), before[b][0]) << b;
            EXPECT_EQ(ampBand(chn, b, 2), before[b][1]) << b;
        }
    }

    PathPrompt files;
    QTemporaryDir dir;
};

TEST_F(MeasurementTest, ImportAutoEQApplyPEQOn16x16) { importFitApply(StandinConfig::for16x16(), EqMode::PEQ, 3); }

TEST_F(MeasurementTest, ImportAutoEQApplyGEQOn8x12) { importFitApply(StandinConfig::for8x12(0x0102), EqMode::GEQ, 7); }

// A woofer that falls off below about 150 Hz, a peak at 700 Hz and a dip at 2.5 kHz, on an
// output where the tuner has set band 6: the dialog starts from the usable band and says why,
// lists the bands it may set, and the fit leaves the roll-off and the tuner's band alone.
TEST_F(MeasurementTest, AutoEQStartsFromTheUsableBandAndKeepsTheTunersBands)
{
    show(StandinConfig::for16x16());
    dm->setEQType(EqMode::PEQ);
    dm->selectChannel(0);
    dm->setEQBandValues(5, 63, 4.0, 2.0, 1, EQ_PEAK);
    ASSERT_TRUE(settleAll());
    QByteArray text = "* woofer\n";
    for (double f = 10.0; f <= 22000.0; f *= std::pow(2.0, 1.0 / 48.0)) {
        const double rolloff = -10.0 * std::log10(1.0 + std::pow(150.0 / f, 8));
        const double spl = 85.0 + rolloff + eqPeakDb(700.0, 6.0, 2.0, f) + eqPeakDb(2500.0, -5.0, 2.5, f);
        text += QByteArray::number(f, 'f', 3) + '\t' + QByteArray::number(spl, 'f', 3) + "\t0.0\n";
    }
    files.path = write(QStringLiteral("woofer.txt"), text);
    ASSERT_TRUE(runMenu("ImportMeasurementAction"));
    ASSERT_TRUE(runMenu("AutoEQAction"));
    AutoEQDialog* dialog = AutoEQDialog::current();
    ASSERT_NE(dialog, nullptr);
    const double from = dialog->fromBox()->value();
    EXPECT_GT(from, 130.0);
    EXPECT_LT(from, 200.0);
    EXPECT_GE(dialog->toBox()->value(), 19000.0);
    EXPECT_TRUE(dialog->statusLabel()->text().contains(
        QStringLiteral("below %1 Hz the response falls off; not fitted").arg(from)))
        << dialog->statusLabel()->text().toStdString();
    EXPECT_EQ(dialog->freeBandsLabel()->text(), QStringLiteral("Bands the fit may set: 1-5, 7-31"));
    EXPECT_EQ(dialog->bandsBox()->value(), 30);

    ASSERT_TRUE(dialog->preview());
    const EQAutoResult fit = *dialog->result();
    EXPECT_FALSE(fit.changed.contains(5));
    for (int b : fit.changed)
        EXPECT_GE(fit.bands[b].frequency, from) << b;
    EXPECT_LE(fit.rmsAfter, 0.4 * fit.rmsBefore);
    EXPECT_TRUE(dialog->statusLabel()->text().contains(QStringLiteral("deviation over %1 Hz-").arg(from)))
        << dialog->statusLabel()->text().toStdString();

    ASSERT_TRUE(dialog->apply()) << files.notices.join('\n').toStdString();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(ampBand(0, 5, 1), 63.0f);
    EXPECT_NEAR(ampBand(0, 5, 2), 4.0f, 1e-4);
}

TEST_F(MeasurementTest, BadFileIsToldWithItsLineAndChangesNothing)
{
    show();
    dm->selectChannel(2);
    files.notices.clear();  // those of the load
    // No measurement yet: the row stays hidden, Clear and Auto EQ are off.
    files.path = write(QStringLiteral("bad.txt"), "* comment\n20 80\n30 81\nthirty 82\n");
    ASSERT_TRUE(runMenu("ImportMeasurementAction"));
    EXPECT_FALSE(store()->has(2));
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_FALSE(runMenu("AutoEQAction"));
    ASSERT_EQ(files.notices.size(), 1);
    EXPECT_TRUE(files.notices[0].contains(QStringLiteral("bad.txt"))) << files.notices[0].toStdString();
    EXPECT_TRUE(files.notices[0].contains(QStringLiteral("Line 4"))) << files.notices[0].toStdString();

    // With one shown, a bad file leaves it, its shift and the stored path as they were.
    files.path = write(QStringLiteral("room.txt"), roomResponse());
    ASSERT_TRUE(runMenu("ImportMeasurementAction"));
    store()->setShift(2, 4.5);
    const quint64 generation = store()->generation();
    files.path = write(QStringLiteral("bad2.txt"), "20 80\n10 81\n");
    ASSERT_TRUE(runMenu("ImportMeasurementAction"));
    EXPECT_TRUE(files.notices.last().contains(QStringLiteral("Line 2"))) << files.notices.last().toStdString();
    EXPECT_EQ(store()->generation(), generation);
    EXPECT_EQ(store()->measurement(2)->name, QStringLiteral("room.txt"));
    EXPECT_EQ(store()->shift(2), 4.5);
    EXPECT_TRUE(ConfigManger::instance()->measurementPath(2).endsWith(QStringLiteral("room.txt")));

    // Clear: the row goes, the settings store forgets the file.
    ASSERT_TRUE(runMenu("ClearMeasurementAction"));
    EXPECT_FALSE(store()->has(2));
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_TRUE(ConfigManger::instance()->measurementPath(2).isEmpty());
}

TEST_F(MeasurementTest, StartBringsBackTheFilesThatStillRead)
{
    ConfigManger* config = ConfigManger::instance();
    config->setMeasurementPath(0, write(QStringLiteral("room.txt"), roomResponse()));
    config->setMeasurementPath(1, write(QStringLiteral("spoiled.txt"), "20 80\n30 eighty\n"));
    config->setMeasurementPath(5, dir.filePath(QStringLiteral("gone.txt")));
    show();
    EXPECT_TRUE(store()->has(0));
    EXPECT_FALSE(store()->has(1));
    EXPECT_FALSE(store()->has(5));
    EXPECT_TRUE(config->measurementPath(0).endsWith(QStringLiteral("room.txt")));
    EXPECT_TRUE(config->measurementPath(1).isEmpty());
    EXPECT_TRUE(config->measurementPath(5).isEmpty());
    // Dropped quietly.
    for (const QString& n : files.notices) {
        EXPECT_FALSE(n.contains(QStringLiteral("spoiled")) || n.contains(QStringLiteral("gone"))) << n.toStdString();
        EXPECT_FALSE(n.startsWith(MeasurementFlows::tr("Measurement") + QLatin1Char('|'))) << n.toStdString();
    }
    dm->selectChannel(0);
    EXPECT_TRUE(bar()->isVisible());
    dm->selectChannel(1);
    EXPECT_FALSE(bar()->isVisible());
}

TEST_F(MeasurementTest, BandAndTargetChoicesReachTheStore)
{
    show();
    dm->selectChannel(0);
    files.path = write(QStringLiteral("room.txt"), roomResponse());
    ASSERT_TRUE(runMenu("ImportMeasurementAction"));
    const double mean = store()->normalisation(0);
    EXPECT_NEAR(mean, store()->measurement(0)->meanLevel(200.0, 2000.0), 1e-9);

    // A band narrower than a tenth of its low end is not taken; the boxes show the one in use.
    bar()->bandHighBox()->setValue(210);
    EXPECT_EQ(store()->bandHigh(), 2000.0);
    EXPECT_EQ(bar()->bandHighBox()->value(), 2000);
    bar()->bandHighBox()->setValue(8000);
    bar()->bandLowBox()->setValue(2000);
    EXPECT_EQ(store()->bandLow(), 2000.0);
    EXPECT_EQ(store()->bandHigh(), 8000.0);
    EXPECT_NE(store()->normalisation(0), mean);

    // A target file: a bad one keeps the preset, a good one is normalised over the band.
    store()->setTarget(EQTarget(EQTarget::Tilt));
    files.path = write(QStringLiteral("badtarget.txt"), "frequency,raw\n20,1\n20,2\n");
    emit bar()->targetBox()->activated(EQTarget::File);
    EXPECT_EQ(store()->target().kind(), EQTarget::Tilt);
    EXPECT_EQ(bar()->targetBox()->currentIndex(), int(EQTarget::Tilt));
    EXPECT_TRUE(files.notices.last().contains(QStringLiteral("Line 3"))) << files.notices.last().toStdString();
    files.path = write(QStringLiteral("house.csv"), "frequency,raw\n20,6\n100,6\n1000,0\n20000,-4\n");
    emit bar()->targetBox()->activated(EQTarget::File);
    EXPECT_EQ(store()->target().kind(), EQTarget::File);
    EXPECT_EQ(bar()->targetBox()->currentText(), QStringLiteral("house.csv"));
}

TEST_F(MeasurementTest, ChineseTexts)
{
    show();
    dm->selectChannel(0);
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/language/lang_zh_cn.qm")));
    QCoreApplication::installTranslator(&zh);
    files.path = write(QStringLiteral("room.txt"), roomResponse());
    ASSERT_TRUE(runMenu("ImportMeasurementAction"));
    QCoreApplication::processEvents();  // the language change reaches the widgets

    std::unique_ptr<QMenu> menu(titleBar()->buildFileMenu());
    QStringList texts;
    for (const char* name : {"ImportMeasurementAction", "ClearMeasurementAction", "AutoEQAction"})
        texts << menu->findChild<QAction*>(QLatin1String(name))->text();
    EXPECT_EQ(texts, QStringList({QStringLiteral("导入测量 ..."), QStringLiteral("清除测量"), QStringLiteral("自动EQ ...")}));
    EXPECT_EQ(bar()->autoEQButton()->text(), QStringLiteral("自动EQ ..."));
    EXPECT_EQ(bar()->targetBox()->itemText(0), QStringLiteral("平直"));

    files.notices.clear();
    files.path = write(QStringLiteral("bad.txt"), "20 80\n30 81\nthirty 82\n");
    ASSERT_TRUE(runMenu("ImportMeasurementAction"));
    ASSERT_EQ(files.notices.size(), 1);
    EXPECT_TRUE(files.notices[0].startsWith(QStringLiteral("测量|"))) << files.notices[0].toStdString();
    EXPECT_TRUE(files.notices[0].contains(QStringLiteral("第 3 行"))) << files.notices[0].toStdString();

    ASSERT_TRUE(runMenu("AutoEQAction"));
    ASSERT_NE(AutoEQDialog::current(), nullptr);
    EXPECT_EQ(AutoEQDialog::current()->windowTitle(), QStringLiteral("自动EQ CH1"));
    QCoreApplication::removeTranslator(&zh);
}

// A measurement taken in the tool after an Auto EQ is a Measure Again: it replaces the
// output's measurement as an import does (a file the settings keep), the old one stays for
// the view, and the text gives the deviation over the fitted band before and after. Without
// an Auto EQ since the last measurement it is a plain measurement.
TEST_F(MeasurementTest, MeasureAgainAfterAutoEQKeepsTheOldOneAndTellsTheChange)
{
    show(StandinConfig::for16x16());
    dm->setEQType(EqMode::PEQ);
    dm->selectChannel(3);
    ASSERT_TRUE(settleAll());
    files.path = write(QStringLiteral("room.txt"), roomResponse());
    ASSERT_TRUE(runMenu("ImportMeasurementAction"));
    EXPECT_EQ(bar()->measureButton()->text(), QStringLiteral("Measure ..."));
    ASSERT_TRUE(runMenu("AutoEQAction"));
    AutoEQDialog* dialog = AutoEQDialog::current();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->preview());
    const EQAutoResult fit = *dialog->result();
    ASSERT_TRUE(dialog->apply()) << files.notices.join('\n').toStdString();
    ASSERT_TRUE(settleAll());
    double low = 0.0, high = 0.0;
    ASSERT_TRUE(store()->fitBand(3, &low, &high));
    EXPECT_EQ(low, fit.fitLow);
    EXPECT_EQ(high, fit.fitHigh);
    EXPECT_EQ(bar()->measureButton()->text(), QStringLiteral("Measure Again"));

    // What the sweep brings back after the fit: the peak and the dip mostly gone.
    EQMeasurement after;
    after.name = QStringLiteral("CH4 measured");
    for (double f = 20.0; f <= 20000.0; f *= std::pow(2.0, 1.0 / 48.0)) {
        after.freq.push_back(f);
        after.spl.push_back(-3.0 + eqPeakDb(1000.0, 1.0, 2.0, f) + eqPeakDb(250.0, -0.5, 1.5, f));
        after.phase.push_back(10.0);
    }
    const EQMeasurement before = *store()->measurement(3);
    const double was = MeasurementFlows::measurementDeviation(before, store()->target(), low, high);
    const double now = MeasurementFlows::measurementDeviation(after, store()->target(), low, high);
    ASSERT_GT(was, now + 1.0);
    QString again;
    ASSERT_TRUE(MeasurementFlows::takeMeasurement(3, after, &again));
    EXPECT_TRUE(again.contains(QStringLiteral(" measured again: deviation over "))) << again.toStdString();
    EXPECT_TRUE(again.contains(QString::number(was, 'f', 1))) << again.toStdString();
    EXPECT_TRUE(again.contains(QString::number(now, 'f', 1))) << again.toStdString();
    ASSERT_NE(store()->previous(3), nullptr);
    EXPECT_EQ(store()->previous(3)->name, QStringLiteral("room.txt"));
    EXPECT_EQ(store()->measurement(3)->name, QStringLiteral("CH4 measured"));

    // Kept like an import: a file in the tool's folder that the settings name and that reads back.
    const QString path = store()->path(3);
    EXPECT_TRUE(path.startsWith(MeasurementFlows::measurementFolder())) << path.toStdString();
    EXPECT_EQ(ConfigManger::instance()->measurementPath(3), path);
    const EQMeasurementResult read = loadEQMeasurement(path);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(read.measurement.size(), after.size());
    EXPECT_NEAR(read.measurement.spl[100], after.spl[100], 1e-3);

    // Exported as a REW text file from the File menu: the importer reads it, phase included.
    files.savePath = dir.filePath(QStringLiteral("rew.txt"));
    ASSERT_TRUE(runMenu("ExportMeasurementAction"));
    const EQMeasurementResult rew = loadEQMeasurement(files.savePath);
    ASSERT_TRUE(rew.ok) << rew.error.toStdString();
    EXPECT_EQ(rew.measurement.size(), after.size());
    EXPECT_EQ(rew.measurement.phase.size(), after.phase.size());

    // An import starts afresh: no old curve, no fitted band; a measurement then is a plain one.
    ASSERT_TRUE(runMenu("ImportMeasurementAction"));
    EXPECT_EQ(store()->previous(3), nullptr);
    EXPECT_FALSE(store()->fitBand(3, &low, &high));
    ASSERT_TRUE(MeasurementFlows::takeMeasurement(3, after, &again));
    EXPECT_TRUE(again.isEmpty()) << again.toStdString();
    EXPECT_EQ(store()->previous(3), nullptr);
    EXPECT_EQ(bar()->measureButton()->text(), QStringLiteral("Measure ..."));
}

// With no sound device, or no output or no input, Measure tells the user and changes nothing.
TEST_F(MeasurementTest, MeasureWithoutSoundDevicesTellsAndOpensNothing)
{
    show();
    dm->selectChannel(1);
    struct Case {
        const char* name;
        int outputs, inputs;
        const char* text;
    };
    const Case cases[] = {
        {"no server", 0, 0, "No sound device was found"},
        {"no output", 0, 1, "No sound output was found"},
        {"no input", 1, 0, "No sound input was found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDevices devices;
        for (int i = 0; i < c.outputs; ++i)
            devices.outputs << QAudioDevice();
        for (int i = 0; i < c.inputs; ++i)
            devices.inputs << QAudioDevice();
        files.notices.clear();
        const quint64 generation = store()->generation();
        EXPECT_EQ(MeasureDialog::openFor(window.get(), devices), nullptr);
        EXPECT_EQ(MeasureDialog::current(), nullptr);
        ASSERT_EQ(files.notices.size(), 1);
        EXPECT_TRUE(files.notices[0].contains(QLatin1String(c.text))) << files.notices[0].toStdString();
        EXPECT_TRUE(files.notices[0].endsWith(QStringLiteral("Nothing was changed."))) << files.notices[0].toStdString();
        EXPECT_EQ(store()->generation(), generation);
    }
}

// The dialog's sweep choices and defaults, the first-run warning (once), the position prompt,
// a calibration file that does not read, and a device that cannot be opened: each ends in a
// text in the dialog and no measurement.
TEST_F(MeasurementTest, MeasureDialogChoicesWarningPromptAndFailures)
{
    show();
    dm->selectChannel(4);
    ConfigManger::instance()->setMeasureWarned(false);
    AudioDevices devices;
    devices.outputs << QAudioDevice();
    devices.inputs << QAudioDevice();
    MeasureDialog* d = MeasureDialog::openFor(window.get(), devices);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->channel(), 4);
    ASSERT_EQ(d->lengthBox()->count(), 3);
    const double lengths[] = {1.0, 2.0, 4.0};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d->lengthBox()->itemData(i).toDouble(), lengths[i]);
    EXPECT_EQ(d->lengthBox()->currentData().toDouble(), 2.0);
    EXPECT_EQ(d->levelBox()->value(), -20.0);
    EXPECT_EQ(d->levelBox()->maximum(), 0.0);
    EXPECT_EQ(d->positionsBox()->minimum(), 1);
    EXPECT_EQ(d->positionsBox()->maximum(), 16);
    EXPECT_EQ(d->sweepSettings().sampleRate, 48000);
    EXPECT_TRUE(d->warningLabel()->isVisible());

    d->positionsBox()->setValue(6);
    EXPECT_EQ(d->promptLabel()->text(), QStringLiteral("Move the microphone to position 1 of 6, then press Measure"));

    // A calibration file with a bad line: named in the status, the calibration stays none.
    const QString cal = write(QStringLiteral("mic.txt"), "\"Sens Factor =-1.2dB\"\n20 0.5\n40 x\n");
    EXPECT_FALSE(d->loadCalibration(cal));
    EXPECT_TRUE(d->statusLabel()->text().contains(QStringLiteral("Line 3"))) << d->statusLabel()->text().toStdString();
    EXPECT_EQ(d->calibrationLabel()->text(), QStringLiteral("none"));

    // An end frequency below twice the start: told, nothing played.
    d->startBox()->setValue(1000);
    d->endBox()->setValue(1500);
    d->measureButton()->click();
    EXPECT_FALSE(d->statusLabel()->text().isEmpty());
    EXPECT_FALSE(d->running());
    EXPECT_TRUE(d->warningLabel()->isVisible());  // no sweep started yet

    // Devices that cannot be opened: the run ends with a text, the warning has been seen.
    d->startBox()->setValue(20);
    d->endBox()->setValue(20000);
    d->measureButton()->click();
    EXPECT_FALSE(d->running());
    EXPECT_EQ(d->statusLabel()->text(), QStringLiteral("Choose a sound output and a sound input."));
    EXPECT_FALSE(d->warningLabel()->isVisible());
    EXPECT_TRUE(ConfigManger::instance()->measureWarned());
    EXPECT_FALSE(store()->has(4));
    EXPECT_TRUE(d->measureButton()->isEnabled());
    d->close();
    QCoreApplication::processEvents();
    MeasureDialog* again = MeasureDialog::openFor(window.get(), devices);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->warningLabel()->isVisible());
}
