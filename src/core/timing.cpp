/*
 * Holds two process-wide atomic factors, one for the program's own pauses and one for answer
 * waits, and scales millisecond values through them. Both conversions share the same rounding, and
 * the setters ignore any factor that is not positive and finite.
 */
#include "core/timing.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<double>& factor()
{
    static std::atomic<double> f{1.0};
    return f;
}

std::atomic<double>& answerFactor()
{
    static std::atomic<double> f{1.0};
    return f;
}

int scaled(int ms, double s)
{
    if (ms <= 0 || s == 1.0)
        return ms;
    const double v = std::ceil(ms * s);
    // At a scale of 0.1, 5 ms gives ceil(0.5) = 1. Values above 2e9 are capped before the cast so
    // it cannot overflow int.
    return v < 1.0 ? 1 : (v > 2e9 ? 2000000000 : static_cast<int>(v));
}
} // namespace

namespace Timing {

double scale() { return factor().load(); }

void setScale(double f)
{
    if (f > 0.0 && std::isfinite(f))
        factor().store(f);
}

int ms(int ms) { return scaled(ms, scale()); }

double answerScale() { return answerFactor().load(); }

void setAnswerScale(double f)
{
    if (f > 0.0 && std::isfinite(f))
        answerFactor().store(f);
}

int answerMs(int ms) { return scaled(ms, answerScale()); }

} // namespace Timing
