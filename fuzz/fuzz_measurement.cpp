// Measurement file reading on arbitrary bytes: a file is either refused with a message, or
// gives 2 to 200 000 finite points on strictly rising frequencies that interpolate and smooth
// to finite values.
#include "eq/eqautoeq.h"
#include "eq/eqmeasurement.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const EQMeasurementResult r = parseEQMeasurement(bytes);
    if (!r.ok) {
        if (r.error.isEmpty() || r.errorLine < 0)
            std::abort();
        return 0;
    }
    const EQMeasurement& m = r.measurement;
    if (m.size() < 2 || m.size() > EQMeasurementLimits::kMaxPoints || m.spl.size() != m.freq.size()
        || (!m.phase.empty() && m.phase.size() != m.freq.size()))
        std::abort();
    for (int i = 0; i < m.size(); ++i) {
        if (!(m.freq[i] > 0.0) || !std::isfinite(m.freq[i]) || !std::isfinite(m.spl[i])
            || (i > 0 && !(m.freq[i] > m.freq[i - 1])))
            std::abort();
    }
    if (!std::isfinite(m.splAt(1000.0)) || !std::isfinite(m.meanLevel(200.0, 2000.0)))
        std::abort();
    for (double v : eqSmoothOctave(m.freq, m.spl, 6.0)) {
        if (!std::isfinite(v))
            std::abort();
    }
    return 0;
}
