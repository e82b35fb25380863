/*
 * Moves EQ filter lists between text files and the selected output's bands. Import checks the
 * mode, the output, the amplifier and the bypass state, reads at most a capped number of bytes,
 * and plans the bands against the data manager's ranges. It then sends every band in one
 * `CommandBatch` and waits for the amplifier's confirmations. Commands that are not confirmed are
 * mapped back to the band numbers and outputs they belong to. Export reads the stored bands, keeps
 * the enabled peaking ones and writes them through `QSaveFile`.
 */
#include "scenes/eqfilterflows.h"

#include "core/flowguard.h"
#include "core/userprompt.h"
#include "device/dspdevice.h"
#include "eq/eqfiltertext.h"
#include "model/datamanager.h"
#include "model/outputchannel.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

namespace {

QString fileFilter()
{
    return EQFilterFlows::tr("EQ filter text (*.txt);;All files (*)");
}

QString title()
{
    return EQFilterFlows::tr("EQ Filters");
}

// The output the flows work on; null (and the user told) when they cannot run.
OutputChannel* selectedOutput(DataManager* dm)
{
    // Also covers a null data manager, so callers need not check it first.
    OutputChannel* chn = dm ? dm->selectedChannel() : nullptr;
    if (!chn)
        showNotice(EQFilterFlows::tr("Select an output first."), title(), true);
    return chn;
}

} // namespace

void EQFilterFlows::importFilters()
{
    DataManager* dm = DataManager::instance();
    UserPrompt* prompt = UserPrompt::instance();
    if (!dm || !prompt)
        return;
    // Checked here before a file is asked for, and again in `importFiltersFrom`, which can be
    // called with a path directly.
    if (dm->eqType() == EqMode::GEQ) {
        showNotice(tr("EQ filters cannot be imported in GEQ mode: its bands keep fixed frequencies."), title(), true);
        return;
    }
    if (!selectedOutput(dm))
        return;
    const QString path = prompt->openFileName(tr("Import EQ Filters ..."), QString(), fileFilter());
    if (path.isEmpty())
        return;
    importFiltersFrom(path);
}

bool EQFilterFlows::importFiltersFrom(const QString& path)
{
    FlowGuard guard("importEQFilters");
    DataManager* dm = DataManager::instance();
    // When the guard is not acquired, this returns without a notice.
    if (!guard.acquired() || !dm)
        return false;
    if (dm->eqType() == EqMode::GEQ) {
        showNotice(tr("EQ filters cannot be imported in GEQ mode: its bands keep fixed frequencies."), title(), true);
        return false;
    }
    OutputChannel* chn = selectedOutput(dm);
    if (!chn)
        return false;
    // Checked before the file is touched, so a refused send reads nothing.
    if (!canSendBands(title()))
        return false;

    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    // A missing file has size 0 and passes this check; it is then caught by `open()` and reported
    // as unreadable.
    if (file.size() > kMaxFileSize) {
        showNotice(tr("%1 is too large for an EQ filter list: nothing was changed.").arg(name), title(), true);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        showNotice(tr("%1 cannot be read: nothing was changed.").arg(name), title(), true);
        return false;
    }
    // Reads one byte past the limit, so a file that grew after the size check is still caught.
    const QByteArray text = file.read(kMaxFileSize + 1);
    if (text.size() > kMaxFileSize) {
        showNotice(tr("%1 is too large for an EQ filter list: nothing was changed.").arg(name), title(), true);
        return false;
    }

    EQImportLimits limits;
    limits.bands = DataManager::eqBandCount();
    limits.freqMin = dm->eqFreqMin();
    limits.freqMax = dm->eqFreqMax();
    limits.gainMin = dm->eqGainMin();
    limits.gainMax = dm->eqGainMax();
    limits.qMin = dm->eqQMin();
    limits.qMax = dm->eqQMax();
    // `plan.bands` holds the accepted peaking filters in band order; `plan.skipped` counts the
    // lines that were left out.
    const EQImportPlan plan = planEQImport(parseEQFilterText(text), limits);
    if (plan.bands.isEmpty()) {
        QString why = tr("No peaking filter found in %1: nothing was changed.").arg(name);
        if (plan.skipped > 0)
            why += QLatin1Char('\n') + tr("%n filters of other types or unreadable lines", nullptr, plan.skipped);
        showNotice(why, title(), true);
        return false;
    }

    // The bands go out first; the report follows once the amplifier has confirmed them all.
    DSPDevice* dev = dm->currentDevice();
    CommandBatch batch(dev);
    QList<int> bandStarts;  // index of each band's first command in the batch
    const QList<int>& geq = DataManager::geqFrequencies();
    // Every band is written, not just the planned ones: a band past the plan is set flat at the
    // GEQ frequency of its index (1000 when that list is shorter), gain 0 and Q 3. Each band is
    // always sent enabled and as peaking.
    for (int band = 0; band < limits.bands; ++band) {
        EQBandValues v;
        if (band < plan.bands.size())
            v = plan.bands.at(band);
        else
            v = {1.0, geq.value(band, 1000), 0.0, 3.0, EQ_PEAK};  // flat, as a reset leaves it
        // The batch size before each band marks where that band's commands start. With three
        // commands per band, `bandStarts` is [0, 3, 6].
        bandStarts.append(batch.size());
        dm->setEQBandValues(band, v.frequency, v.gain, v.q, 1, EQ_PEAK);
    }
    batch.seal();
    // The progress notice appears only when confirmations are still pending after sealing;
    // `wait()` then blocks until they arrive or fail.
    if (!batch.isFinished())
        showNotice(tr("Sending the filters to the amplifier ..."), title(), false);
    if (batch.wait()) {
        showNotice(plan.report, title(), true);
        return true;
    }

    // Which bands of which outputs the amplifier did not confirm.
    QList<int> failedBands;
    QList<int> failedOutputs;
    for (int index : batch.failedIndexes()) {
        // `upper_bound` gives the count of band starts at or before the index, which is the
        // 1-based band number. With [0, 3, 6], a failed index 4 gives 2: the second band, whose
        // commands start at 3.
        const int band = int(std::upper_bound(bandStarts.begin(), bandStarts.end(), index) - bandStarts.begin());
        if (band >= 1 && !failedBands.contains(band))
            failedBands.append(band);
        const QByteArray& payload = batch.entries().at(index).payload;
        // The first four payload bytes are read as a little-endian output number. Shorter
        // payloads, or numbers outside the channel range, name no output, and "the outputs" is
        // shown instead.
        if (payload.size() >= 4) {
            const qint32 chn = qFromLittleEndian<qint32>(payload.constData());
            if (chn >= 0 && chn < DataManager::kChannelCount && !failedOutputs.contains(chn))
                failedOutputs.append(chn);
        }
    }
    std::sort(failedBands.begin(), failedBands.end());
    std::sort(failedOutputs.begin(), failedOutputs.end());
    QStringList bandNames;
    for (int b : failedBands)
        bandNames << QString::number(b);
    // When every band failed, "all" replaces the list of numbers.
    if (failedBands.size() == limits.bands)
        bandNames = QStringList{tr("all")};
    QStringList outputNames;
    for (int c : failedOutputs)
        outputNames << tr("CH%1").arg(c + 1);
    showNotice(tr("Bands not confirmed by the amplifier: %1 of %2. They may not hold the imported values. "
                  "Import the file again, or choose Reload in the File menu to see what the amplifier holds.")
                   .arg(bandNames.join(QStringLiteral(", ")),
                        outputNames.isEmpty() ? tr("the outputs") : outputNames.join(QStringLiteral(", "))),
               title(), true);
    return false;
}

bool EQFilterFlows::canSendBands(const QString& noticeTitle)
{
    DataManager* dm = DataManager::instance();
    if (!dm || !dm->isOpen()) {
        showNotice(tr("No amplifier is connected: nothing was changed."), noticeTitle, true);
        return false;
    }
    // The amplifier keeps the EQ bands of a bypassed output as they are.
    QStringList bypassed;
    // Every output in the data manager's EQ channel list is checked, and any one bypassed refuses
    // the whole send.
    for (OutputChannel* c : dm->eqChannels()) {
        if (c->isChnBypass())
            bypassed << tr("CH%1").arg(c->id() + 1);
    }
    if (!bypassed.isEmpty()) {
        showNotice(tr("The EQ of %1 is bypassed: switch the bypass off first. Nothing was changed.")
                       .arg(bypassed.join(QStringLiteral(", "))),
                   noticeTitle, true);
        return false;
    }
    return true;
}

void EQFilterFlows::exportFilters()
{
    DataManager* dm = DataManager::instance();
    UserPrompt* prompt = UserPrompt::instance();
    if (!dm || !prompt || !selectedOutput(dm))
        return;
    // The output id is 0-based, so id 2 suggests "CH3-EQ.txt".
    const QString suggested = QStringLiteral("CH%1-EQ.txt").arg(dm->selectedChannel()->id() + 1);
    const QString path = prompt->saveFileName(tr("Export EQ Filters ..."), suggested, fileFilter());
    if (path.isEmpty())
        return;
    exportFiltersTo(path);
}

bool EQFilterFlows::exportFiltersTo(const QString& path)
{
    DataManager* dm = DataManager::instance();
    OutputChannel* chn = selectedOutput(dm);
    if (!chn)
        return false;
    // The EQ the output keeps, also while its bypass shows it flat.
    QList<EQBandValues> bands;
    // Uses the stored bands, not the shown ones. A band counts as enabled above 0.001, and the
    // negated test also skips a NaN enable.
    for (int band = 0; band < DataManager::eqBandCount(); ++band) {
        const EQBandValues v = dm->storedEQBand(chn->id(), band);
        if (!(v.enable > 0.001) || v.type != EQ_PEAK)
            continue;
        bands.append(v);
    }
    const QString channelName = tr("CH%1").arg(chn->id() + 1);
    if (bands.isEmpty()) {
        showNotice(tr("%1 has no enabled peaking band: no file was written.").arg(channelName), title(), true);
        return false;
    }
    // Written to a temporary file and renamed over the target at the end: a failure leaves
    // any earlier file as it was and no half-written one.
    QSaveFile file(path);
    const QByteArray text = formatEQFilterText(bands, tr("EQ of output %1").arg(channelName));
    const QString name = QFileInfo(path).fileName();
    // A short write counts as failure. Without `commit()`, `QSaveFile` drops its temporary file
    // and the target stays untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        showNotice(tr("%1 could not be written.").arg(name), title(), true);
        return false;
    }
    // `%n` picks the plural form from the band count; `%1` and `%2` are the output and file names.
    showNotice(tr("%n filters of %1 written to %2.", nullptr, int(bands.size())).arg(channelName, name), title(), true);
    return true;
}
