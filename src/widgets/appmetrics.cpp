/*
 * Keeps the process-wide ratios and application font in one lazily built static record; sx, sy,
 * smin and font() read the current ratios at each call, so values already handed out stay as they
 * were after setRatios() changes them.
 */
#include "widgets/appmetrics.h"

#include <QStringList>
#include <cmath>

namespace {

struct Metrics
{
    double x = 1.0;
    double y = 1.0;
    double min = 1.0;
    QFont font;
    bool fontSet = false;
};

Metrics& metrics()
{
    // Built on first use, so callers running in other static initialisers never see it
    // unconstructed.
    static Metrics m;
    return m;
}

const QString kFamily = QStringLiteral("微软雅黑");

bool usable(double v) { return std::isfinite(v) && v > 0.0; }

int scaled(double design, double ratio)
{
    // Truncates toward zero: design 14 at ratio 1.25 gives 17.5, which becomes 17; the clamps keep
    // the cast to int within range.
    const double v = std::trunc(design * ratio);
    if (v > 1e9)
        return 1000000000;
    if (v < -1e9)
        return -1000000000;
    return static_cast<int>(v);
}

} // namespace

namespace AppMetrics {

double ratioX() { return metrics().x; }
double ratioY() { return metrics().y; }
double ratioMin() { return metrics().min; }

bool setRatios(double x, double y, double min)
{
    Metrics& m = metrics();
    if (!usable(x) || !usable(y) || !usable(min))
        return false;
    // The comparison is exact, so even the smallest difference in any one ratio counts as a
    // change.
    if (x == m.x && y == m.y && min == m.min)
        return false;
    m.x = x;
    m.y = y;
    m.min = min;
    return true;
}

void installFontSubstitutions()
{
    // The family the look is designed for is a Windows font. Debian's fonts-noto-cjk
    // provides the closest match for both Latin and Chinese text; the others are fallbacks
    // found on many Linux systems.
    static const bool done = [] {
        QFont::insertSubstitutions(kFamily, {QStringLiteral("Noto Sans CJK SC"),
                                             QStringLiteral("Noto Sans SC"),
                                             QStringLiteral("WenQuanYi Micro Hei"),
                                             QStringLiteral("Droid Sans Fallback")});
        return true;
    }();
    Q_UNUSED(done);
}

QFont applicationFont()
{
    Metrics& m = metrics();
    // The default font is built on first request, with the substitutions installed before its
    // family is used.
    if (!m.fontSet) {
        installFontSubstitutions();
        m.font = QFont(kFamily);
        m.font.setPixelSize(14);
        m.fontSet = true;
    }
    return m.font;
}

void setApplicationFont(const QFont& font)
{
    installFontSubstitutions();
    metrics().font = font;
    metrics().fontSet = true;
}

QFont font(int designPixelSize)
{
    QFont f = applicationFont();
    f.setPixelSize(qMax(1, scaled(designPixelSize, ratioMin())));
    return f;
}

int sx(double design) { return scaled(design, ratioX()); }
int sy(double design) { return scaled(design, ratioY()); }
int smin(double design) { return scaled(design, ratioMin()); }

} // namespace AppMetrics
