// EQ filter text reading on arbitrary bytes: the plan stays within the amplifier's limits
// and the report names every import, and what is written reads back the same.
#include "eq/eqfiltertext.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const EQFilterText text = parseEQFilterText(bytes);
    for (const EQTextFilter& f : text.filters) {
        if (f.line < 1 || (f.peaking && (!std::isfinite(f.freq) || !std::isfinite(f.gain) || !std::isfinite(f.q))))
            std::abort();
    }
    const EQImportLimits limits;
    const EQImportPlan plan = planEQImport(text, limits);
    if (plan.bands.size() > limits.bands || plan.bands.isEmpty() != plan.report.isEmpty())
        std::abort();
    for (const EQBandValues& b : plan.bands) {
        if (b.frequency < limits.freqMin || b.frequency > limits.freqMax || !(b.gain >= limits.gainMin)
            || !(b.gain <= limits.gainMax) || !(b.q >= limits.qMin) || !(b.q <= limits.qMax) || b.type != EQ_PEAK)
            std::abort();
    }
    // Written out and read again, the bands come back within the printed precision.
    const EQImportPlan again = planEQImport(parseEQFilterText(formatEQFilterText(plan.bands, QString())));
    if (again.bands.size() != plan.bands.size())
        std::abort();
    for (qsizetype i = 0; i < plan.bands.size(); ++i) {
        if (again.bands[i].frequency != plan.bands[i].frequency
            || std::fabs(again.bands[i].gain - plan.bands[i].gain) > 0.051
            || std::fabs(again.bands[i].q - plan.bands[i].q) > 0.0006)
            std::abort();
    }
    return 0;
}
