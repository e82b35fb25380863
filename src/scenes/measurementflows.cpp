/*
 * Connects measurement files, captured measurements and the auto-EQ fitter to the data manager's
 * `MeasurementStore`, one output at a time. Reading goes through `readFile`, so an import and a
 * target file report faults the same way. `takeMeasurement` saves a capture under the app-data
 * folder. When the store already has a measurement and a fit band for the output, it records the
 * capture as a repeat and gives the deviation before and after. `fitAutoEQ` fits the stored
 * measurement against the target and the output's current bands. `applyAutoEQ` sends the changed
 * bands in one batch and one undo step, and records the fit band only once the amplifier confirms
 * them.
 */
#include "scenes/measurementflows.h"

#include "core/flowguard.h"
#include "core/userprompt.h"
#include "device/dspdevice.h"
#include "model/datamanager.h"
#include "model/edithistory.h"
#include "model/measurementstore.h"
#include "model/outputchannel.h"
#include "model/outputchannelbands.h"
#include "scenes/eqfilterflows.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>

namespace {

QString measurementTitle()
{
    return MeasurementFlows::tr("Measurement");
}

// The selected output, or -1 (and the user told).
int selectedOutputId(DataManager* dm)
{
    OutputChannel* chn = dm ? dm->selectedChannel() : nullptr;
    if (!chn) {
        showNotice(MeasurementFlows::tr("Select an output first."), measurementTitle(), true);
        return -1;
    }
    return chn->id();
}

// Reads a measurement-format file; a fault is told with its line, and the result is not ok.
EQMeasurementResult readFile(const QString& path)
{
    // On failure the file name and the reader's error are shown. A readable file without a name of
    // its own is named after its file.
    EQMeasurementResult r = loadEQMeasurement(path);
    if (!r.ok) {
        showNotice(MeasurementFlows::tr("%1 was not read. %2\nNothing was changed.")
                       .arg(QFileInfo(path).fileName(), r.error),
                   measurementTitle(), true);
    } else if (r.measurement.name.isEmpty()) {
        r.measurement.name = QFileInfo(path).fileName();
    }
    return r;
}

} // namespace

QString MeasurementFlows::fileFilter()
{
    return tr("Measurements (*.txt *.csv *.frd);;All files (*)");
}

void MeasurementFlows::importMeasurement()
{
    DataManager* dm = DataManager::instance();
    UserPrompt* prompt = UserPrompt::instance();
    if (!dm || !prompt || selectedOutputId(dm) < 0)
        return;
    const QString path = prompt->openFileName(tr("Import Measurement ..."), QString(), fileFilter());
    if (!path.isEmpty())
        importMeasurementFrom(path);
}

bool MeasurementFlows::importMeasurementFrom(const QString& path)
{
    DataManager* dm = DataManager::instance();
    const int chn = selectedOutputId(dm);
    if (chn < 0)
        return false;
    const EQMeasurementResult r = readFile(path);
    if (!r.ok)
        return false;
    // Replaces any measurement the output had, and keeps the path beside it.
    dm->measurements()->set(chn, r.measurement, path);
    return true;
}

QString MeasurementFlows::measurementFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/measurements");
}

// Returns the standard deviation of measurement minus target over the grid points. A constant
// offset therefore counts as 0. For example, differences 1 and 3 give a mean of 2 and a mean
// square of 5, so sqrt(5 - 4) = 1. An empty measurement or a band with `f2 <= f1` gives 0; `max`
// keeps rounding from making the root negative.
double MeasurementFlows::measurementDeviation(const EQMeasurement& measurement, const EQTarget& target, double f1,
                                              double f2)
{
    if (measurement.isEmpty() || !(f2 > f1))
        return 0.0;
    const std::vector<double> grid = eqLogGrid(f1, f2, 48);
    double sum = 0.0, sum2 = 0.0;
    for (double f : grid) {
        const double d = measurement.splAt(f) - target.levelAt(f);
        sum += d;
        sum2 += d * d;
    }
    const double n = double(grid.size());
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, sum2 / n - mean * mean));
}

bool MeasurementFlows::takeMeasurement(int chn, const EQMeasurement& measurement, QString* againText)
{
    DataManager* dm = DataManager::instance();
    if (againText)
        againText->clear();
    // `againText` is cleared first, so every early return leaves it empty. A measurement needs at
    // least two points.
    if (!dm || chn < 0 || chn >= DataManager::kChannelCount || measurement.size() < 2)
        return false;
    MeasurementStore* store = dm->measurements();
    QString path;
    const QString folder = measurementFolder();
    // The channel name plus a timestamp to the millisecond, so two captures within the same second
    // get different files.
    const QString name = QStringLiteral("%1-%2.txt")
                             .arg(DataManager::chnName(chn), QDateTime::currentDateTime().toString(
                                                                 QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    QString error;
    // When the folder or file cannot be made, `path` stays empty and the measurement still goes to
    // the store, held in memory only.
    if (QDir().mkpath(folder) && saveEQMeasurement(measurement, folder + QLatin1Char('/') + name, &error)) {
        path = folder + QLatin1Char('/') + name;
    } else {
        showNotice(tr("The measurement could not be saved in %1; it is shown until the tool is closed.").arg(folder),
                   measurementTitle(), true);
    }

    double low = 0.0, high = 0.0;
    const EQMeasurement* before = store->measurement(chn);
    // A repeat is recognised only when a previous measurement and a fit band both exist. Both
    // deviations use that band and the store's target, and they are computed before `setAgain`,
    // since `before` points into the store.
    if (before && store->fitBand(chn, &low, &high)) {
        const double was = measurementDeviation(*before, store->target(), low, high);
        const double now = measurementDeviation(measurement, store->target(), low, high);
        store->setAgain(chn, measurement, path);
        if (againText) {
            *againText = tr("%1 measured again: %2").arg(DataManager::chnName(chn), eqDeviationText(low, high, was, now));
        }
    } else {
        store->set(chn, measurement, path);
    }
    return true;
}

void MeasurementFlows::exportMeasurement()
{
    DataManager* dm = DataManager::instance();
    UserPrompt* prompt = UserPrompt::instance();
    if (!dm || !prompt)
        return;
    const int chn = selectedOutputId(dm);
    if (chn < 0)
        return;
    // Refused with a notice here; `exportMeasurementTo` itself returns false silently when there
    // is nothing to write.
    if (!dm->measurements()->has(chn)) {
        showNotice(tr("%1 has no measurement to export.").arg(DataManager::chnName(chn)), measurementTitle(), true);
        return;
    }
    const QString path = prompt->saveFileName(tr("Export Measurement ..."), QString(), tr("REW text (*.txt)"));
    if (!path.isEmpty())
        exportMeasurementTo(chn, path);
}

bool MeasurementFlows::exportMeasurementTo(int chn, const QString& path)
{
    DataManager* dm = DataManager::instance();
    const EQMeasurement* m = dm ? dm->measurements()->measurement(chn) : nullptr;
    if (!m)
        return false;
    QString error;
    if (!saveEQMeasurement(*m, path, &error)) {
        showNotice(tr("%1 was not written. %2").arg(QFileInfo(path).fileName(), error), measurementTitle(), true);
        return false;
    }
    return true;
}

void MeasurementFlows::clearMeasurement()
{
    DataManager* dm = DataManager::instance();
    const int chn = selectedOutputId(dm);
    if (chn >= 0)
        dm->measurements()->clear(chn);
}

void MeasurementFlows::chooseTargetFile()
{
    UserPrompt* prompt = UserPrompt::instance();
    if (!DataManager::instance() || !prompt)
        return;
    // The target goes through the same reader as a measurement, so it has the same file formats
    // and fault notices.
    const QString path = prompt->openFileName(tr("Target File ..."), QString(), fileFilter());
    if (!path.isEmpty())
        loadTargetFrom(path);
}

bool MeasurementFlows::loadTargetFrom(const QString& path)
{
    DataManager* dm = DataManager::instance();
    if (!dm)
        return false;
    const EQMeasurementResult r = readFile(path);
    if (!r.ok)
        return false;
    dm->measurements()->setTargetFile(r.measurement);
    return true;
}

EQBandRanges MeasurementFlows::bandRanges()
{
    // Without a data manager, the ranges keep `EQBandRanges` defaults.
    EQBandRanges r;
    if (DataManager* dm = DataManager::instance()) {
        r.freqMin = dm->eqFreqMin();
        r.freqMax = dm->eqFreqMax();
        r.gainMin = dm->eqGainMin();
        r.gainMax = dm->eqGainMax();
        r.qMin = dm->eqQMin();
        r.qMax = dm->eqQMax();
    }
    return r;
}

EQUsableBand MeasurementFlows::usableBand(int chn)
{
    DataManager* dm = DataManager::instance();
    // With no measurement, or an output out of range, the usable band is the whole frequency
    // range.
    const EQMeasurement* m = dm && chn >= 0 && chn < DataManager::kChannelCount ? dm->measurements()->measurement(chn)
                                                                                 : nullptr;
    if (!m) {
        EQUsableBand u;
        u.low = bandRanges().freqMin;
        u.high = bandRanges().freqMax;
        return u;
    }
    return eqUsableBand(*m, OutputChannelBands(dm->channel(chn)), bandRanges());
}

EQAutoOptions MeasurementFlows::defaultAutoOptions(int chn)
{
    EQAutoOptions o;
    o.ranges = bandRanges();
    DataManager* dm = DataManager::instance();
    if (!dm || chn < 0 || chn >= DataManager::kChannelCount)
        return o;
    // The chosen channel only bounds the fit frequencies; without a data manager or a valid
    // channel, only the ranges are set.
    o.graphic = dm->eqType() == EqMode::GEQ;
    const EQUsableBand u = usableBand(chn);
    o.fMin = u.low;
    o.fMax = u.high;
    return o;
}

EQAutoResult MeasurementFlows::fitAutoEQ(int chn, const EQAutoOptions& options)
{
    DataManager* dm = DataManager::instance();
    MeasurementStore* store = dm ? dm->measurements() : nullptr;
    const EQMeasurement* m = store ? store->measurement(chn) : nullptr;
    if (!m) {
        EQAutoResult r;
        r.error = tr("There is no measurement for this output.");
        return r;
    }
    const OutputChannelBands current(dm->channel(chn));
    // The store's normalisation for the output is passed negated, together with the current bands,
    // so the fit starts from what the output holds.
    return fitEQ(*m, -store->normalisation(chn), store->target(), current, options);
}

QString MeasurementFlows::appliedText(int chn, const EQAutoResult& result)
{
    QString text = tr("%1: %n bands set; %2", nullptr, int(result.changed.size()))
                       .arg(QStringLiteral("CH%1").arg(chn + 1),
                            eqDeviationText(result.fitLow, result.fitHigh, result.rmsBefore, result.rmsAfter));
    // The mid-band figures are appended only when `midHigh` is positive; both levels are shown
    // with one decimal.
    if (result.midHigh > 0.0)
        text += tr("; over %1-%2 %3 → %4 dB")
                    .arg(eqFrequencyText(result.midLow), eqFrequencyText(result.midHigh))
                    .arg(result.midBefore, 0, 'f', 1)
                    .arg(result.midAfter, 0, 'f', 1);
    return text;
}

bool MeasurementFlows::applyAutoEQ(int chn, const EQAutoResult& result)
{
    FlowGuard guard("applyAutoEQ");
    DataManager* dm = DataManager::instance();
    // Unlike the filter import, a busy guard is told to the user.
    if (!guard.acquired()) {
        showFlowBusyNotice();
        return false;
    }
    if (!dm || !result.ok)
        return false;
    const int selected = selectedOutputId(dm);
    if (selected < 0)
        return false;
    // The band calls below name no output, so a fit made for any other output is refused.
    if (selected != chn) {
        showNotice(tr("The fit was made for another output: nothing was changed."), measurementTitle(), true);
        return false;
    }
    if (!EQFilterFlows::canSendBands(measurementTitle()))
        return false;
    // The preview is cleared even when no band changes.
    dm->measurements()->clearPreview();
    // A fit that changes nothing still records its band, and counts as success without sending
    // anything.
    if (result.changed.isEmpty()) {
        dm->measurements()->setFitBand(chn, result.fitLow, result.fitHigh);
        showNotice(tr("The fit changes no band: nothing was sent."), measurementTitle(), true);
        return true;
    }

    CommandBatch batch(dm->currentDevice());
    // All band changes form one undo step named after the output.
    dm->history()->beginStep(tr("Auto EQ %1").arg(DataManager::chnName(chn)));
    for (int band : result.changed) {
        // Band numbers outside `EQSlot::BandCount` are skipped; `enable` is rounded to the nearest
        // integer.
        if (band < 0 || band >= EQSlot::BandCount)
            continue;
        const EQBandValues& v = result.bands[band];
        dm->setEQBandValues(band, v.frequency, v.gain, v.q, int(std::lround(v.enable)), v.type);
    }
    dm->history()->endStep();
    batch.seal();
    if (!batch.isFinished())
        showNotice(tr("Sending the bands to the amplifier ..."), measurementTitle(), false);
    if (batch.wait()) {
        // The fit band is recorded only after every band is confirmed; on failure the store keeps
        // its old band.
        dm->measurements()->setFitBand(chn, result.fitLow, result.fitHigh);
        showNotice(appliedText(chn, result), measurementTitle(), true);
        return true;
    }
    showNotice(tr("The amplifier did not confirm every band. It may not hold the fitted values: "
                  "choose Reload in the File menu to see what it holds."),
               measurementTitle(), true);
    return false;
}
