/*
 * Keeps one entry per output in a fixed array, guarded by valid() and each entry's present flag,
 * and mirrors each entry's file into ConfigManger so restore() can read it back on the next start.
 * Every change the curve view shows goes through touch(), which raises the generation and emits
 * changed with the output, or -1 for shared state. The preview calls raise the same generation but
 * emit previewChanged instead. Each output's mean is cached when set() runs and recomputed by
 * setBand().
 */
#include "model/measurementstore.h"

#include "core/configmanger.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

MeasurementStore::MeasurementStore(QObject* parent)
    : QObject(parent)
{
}

bool MeasurementStore::has(int chn) const { return valid(chn) && m_entries[chn].present; }

const EQMeasurement* MeasurementStore::measurement(int chn) const
{
    return has(chn) ? &m_entries[chn].measurement : nullptr;
}

QString MeasurementStore::path(int chn) const { return has(chn) ? m_entries[chn].path : QString(); }

// The generation rises before the signal, so a slot that compares generation() already sees the
// new count.
void MeasurementStore::touch(int chn)
{
    ++m_generation;
    emit changed(chn);
}

void MeasurementStore::set(int chn, const EQMeasurement& measurement, const QString& path)
{
    // A curve of fewer than two points is ignored, and the entry stays as it was.
    if (!valid(chn) || measurement.size() < 2)
        return;
    Entry& e = m_entries[chn];
    // A plain set forgets the previous curve and the fit band, so fitBand() returns false until
    // the next Auto EQ is applied.
    e.hasPrevious = false;
    e.previous = EQMeasurement();
    e.fitLow = e.fitHigh = 0.0;
    e.measurement = measurement;
    e.path = path;
    e.present = true;
    e.mean = measurement.meanLevel(m_bandLow, m_bandHigh);
    // The preview was fitted to the old measurement of this output, so it is dropped.
    if (m_previewChannel == chn)
        clearPreview();
    // An empty path is stored empty, so the measurement lasts this run only. Any other path is
    // stored absolute, so restore() finds it whatever the working folder is.
    if (ConfigManger* config = ConfigManger::instance())
        config->setMeasurementPath(chn, path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath());
    touch(chn);
}

void MeasurementStore::setAgain(int chn, const EQMeasurement& measurement, const QString& path)
{
    if (!valid(chn) || measurement.size() < 2)
        return;
    Entry& e = m_entries[chn];
    if (!e.present) {
        set(chn, measurement, path);
        return;
    }
    // The old curve and fit band are taken before set(), which clears both. They are then written
    // back, so the entry ends with the new curve, the old one as previous, and the former fit
    // band.
    EQMeasurement before = std::move(e.measurement);
    const double low = e.fitLow, high = e.fitHigh;
    set(chn, measurement, path);
    e.previous = std::move(before);
    e.hasPrevious = true;
    e.fitLow = low;
    e.fitHigh = high;
    touch(chn);
}

const EQMeasurement* MeasurementStore::previous(int chn) const
{
    return has(chn) && m_entries[chn].hasPrevious ? &m_entries[chn].previous : nullptr;
}

void MeasurementStore::setFitBand(int chn, double low, double high)
{
    // Needs low above 0 and high above low; for example (0, 500) and (800, 400) are both ignored.
    if (!has(chn) || !(low > 0.0 && high > low))
        return;
    m_entries[chn].fitLow = low;
    m_entries[chn].fitHigh = high;
    touch(chn);
}

bool MeasurementStore::fitBand(int chn, double* low, double* high) const
{
    // A fitHigh of 0 means no Auto EQ since the measurement. The out-pointers are written only on
    // success.
    if (!has(chn) || m_entries[chn].fitHigh <= 0.0)
        return false;
    *low = m_entries[chn].fitLow;
    *high = m_entries[chn].fitHigh;
    return true;
}

void MeasurementStore::clear(int chn)
{
    if (!valid(chn))
        return;
    const bool had = m_entries[chn].present;
    // A default Entry also drops the shift, mean, previous curve and fit band.
    m_entries[chn] = Entry();
    if (m_previewChannel == chn)
        clearPreview();
    if (ConfigManger* config = ConfigManger::instance())
        config->setMeasurementPath(chn, QString());
    // Only a present entry emits, so clearing an empty output signals nothing.
    if (had)
        touch(chn);
}

void MeasurementStore::restore()
{
    ConfigManger* config = ConfigManger::instance();
    if (!config)
        return;
    for (int chn = 0; chn < kChannelCount; ++chn) {
        const QString path = config->measurementPath(chn);
        if (path.isEmpty())
            continue;
        // A file that no longer reads has its path removed from the settings, so it is not tried
        // again on the next start.
        EQMeasurementResult r = loadEQMeasurement(path);
        if (r.ok)
            set(chn, r.measurement, path);
        else
            config->setMeasurementPath(chn, QString());
    }
}

void MeasurementStore::setBand(double low, double high)
{
    // For example, 200..2000 passes, while 1000..1050 fails because 1050 is not above 1100.
    if (!(low >= 20.0 && high <= 20000.0 && high > low * 1.1))
        return;
    if (low == m_bandLow && high == m_bandHigh)
        return;
    m_bandLow = low;
    m_bandHigh = high;
    for (Entry& e : m_entries) {
        if (e.present)
            e.mean = e.measurement.meanLevel(low, high);
    }
    // A file target is normalised over the band, so it is rebuilt from the kept curve.
    if (m_target.kind() == EQTarget::File && !m_targetCurve.isEmpty())
        m_target = EQTarget::fromFile(m_targetCurve, low, high);
    touch(-1);
}

double MeasurementStore::shift(int chn) const { return has(chn) ? m_entries[chn].shift : 0.0; }

void MeasurementStore::setShift(int chn, double db)
{
    if (!has(chn) || !std::isfinite(db))
        return;
    // Non-finite input is rejected and finite input is clamped to ±kShiftLimit, so 45 becomes 30.
    // An unchanged value emits nothing.
    db = std::clamp(db, -kShiftLimit, kShiftLimit);
    if (db == m_entries[chn].shift)
        return;
    m_entries[chn].shift = db;
    touch(chn);
}

double MeasurementStore::normalisation(int chn) const { return has(chn) ? m_entries[chn].mean : 0.0; }

void MeasurementStore::setTarget(const EQTarget& target)
{
    m_target = target;
    // Only a file target keeps its source curve, so setBand() never rebuilds from a curve of an
    // earlier target.
    if (target.kind() != EQTarget::File)
        m_targetCurve = EQMeasurement();
    touch(-1);
}

void MeasurementStore::setTargetFile(const EQMeasurement& curve)
{
    if (curve.size() < 2)
        return;
    m_targetCurve = curve;
    m_target = EQTarget::fromFile(curve, m_bandLow, m_bandHigh);
    touch(-1);
}

void MeasurementStore::setPreview(int chn, const std::array<EQBandValues, EQSlot::BandCount>& bands)
{
    // Accepted only for an output that has a measurement. It replaces any earlier preview,
    // whatever that preview's channel.
    if (!has(chn))
        return;
    m_preview = bands;
    m_previewChannel = chn;
    ++m_generation;
    emit previewChanged();
}

void MeasurementStore::clearPreview()
{
    // Returns early without a preview, so set() and clear() can call this without raising extra
    // signals.
    if (!m_preview)
        return;
    m_preview.reset();
    m_previewChannel = -1;
    ++m_generation;
    emit previewChanged();
}
