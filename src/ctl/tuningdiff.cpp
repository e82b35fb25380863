/*
 * Turns TuningDifference::between's result for two images into command-line text: live parameter
 * lines as "path: old -> new", then the remaining differences unless liveOnly is set.
 */
#include "ctl/tuningdiff.h"

#include "device/paramimage.h"
#include "protocol/tuningdifference.h"

QStringList tuningDifferences(const ParamImage& from, const ParamImage& to, const QByteArray& fromSubMix,
                              const QByteArray& toSubMix, bool liveOnly)
{
    // The layout and channel counts come from `from` alone, so `to` is read as the same family.
    const TuningDifference d = TuningDifference::between(from.layout(), from.bytes(), to.bytes(), fromSubMix, toSubMix,
                                                         {from.outputCount(), from.inputCount()});
    QStringList out;
    for (const TuningLine& line : d.lines)
        out << QStringLiteral("%1: %2 -> %3").arg(line.path(), line.from, line.to);
    if (liveOnly)
        return out;
    for (const TuningApart& a : d.apart)
        out << (a.how.isEmpty() ? a.what : QStringLiteral("%1: %2").arg(a.what, a.how));
    return out;
}
