#include "core/timing.h"

#include <QString>
#include <atomic>
#include <cmath>

namespace {
std::atomic<double>& factor()
{
    static std::atomic<double> f{[] {
        bool ok = false;
        const double v = qEnvironmentVariable("TAVO_TIME_SCALE").toDouble(&ok);
        return (ok && v > 0.0 && std::isfinite(v)) ? v : 1.0;
    }()};
    return f;
}
} // namespace

namespace Timing {

double scale() { return factor().load(); }

void setScale(double f)
{
    if (f > 0.0 && std::isfinite(f))
        factor().store(f);
}

int ms(int ms)
{
    if (ms <= 0)
        return ms;
    const double s = scale();
    if (s == 1.0)
        return ms;
    const double v = std::ceil(ms * s);
    return v < 1.0 ? 1 : (v > 2e9 ? 2000000000 : static_cast<int>(v));
}

} // namespace Timing
