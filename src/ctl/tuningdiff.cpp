#include "ctl/tuningdiff.h"

#include "device/paramimage.h"
#include "eq/eqtypes.h"

namespace {

QString n(double v, int decimals) { return QString::number(v, 'f', decimals); }

void compare(QStringList& out, const QString& path, const QString& a, const QString& b)
{
    if (a != b)
        out << QStringLiteral("%1: %2 -> %3").arg(path, a, b);
}

} // namespace

QStringList tuningDifferences(const ParamImage& from, const ParamImage& to)
{
    QStringList out;
    const ImageLayout& l = from.layout();
    if (l.imageSize != to.layout().imageSize) {
        out << QStringLiteral("the images are of different families");
        return out;
    }
    for (int c = 0; c < l.channels; ++c) {
        const QString o = QStringLiteral("out%1.").arg(c + 1);
        compare(out, o + QStringLiteral("gain"), n(from.getChnVolume(c), 2), n(to.getChnVolume(c), 2));
        compare(out, o + QStringLiteral("mute"), from.isOutputEnabled(c) ? QStringLiteral("off") : QStringLiteral("on"),
                to.isOutputEnabled(c) ? QStringLiteral("off") : QStringLiteral("on"));
        compare(out, o + QStringLiteral("delay"), n(from.getChnDelay(c), 3), n(to.getChnDelay(c), 3));
        compare(out, o + QStringLiteral("phase"), n(from.getChnPhase(c), 0), n(to.getChnPhase(c), 0));
        compare(out, o + QStringLiteral("bypass"), QString::number(from.isChnBypass(c)), QString::number(to.isChnBypass(c)));
        compare(out, o + QStringLiteral("speaker"),
                QStringLiteral("%1/%2").arg(from.getSpeakerType(c)).arg(from.getSpeakerExtra(c)),
                QStringLiteral("%1/%2").arg(to.getSpeakerType(c)).arg(to.getSpeakerExtra(c)));
        for (int b = 0; b < EQSlot::Count; ++b) {
            const QString name = b == EQSlot::HighPass ? o + QStringLiteral("hp")
                               : b == EQSlot::LowPass  ? o + QStringLiteral("lp")
                                                       : o + QStringLiteral("eq.%1").arg(b + 1);
            auto slot = [&](const ParamImage& im) {
                return QStringLiteral("%1,%2,%3,%4,%5")
                    .arg(im.getEQEnabled(c, b))
                    .arg(im.getEQFrequency(c, b))
                    .arg(n(im.getEQGain(c, b), 2), n(im.getEQQValue(c, b), 4))
                    .arg(im.getEQFilterType(c, b));
            };
            compare(out, name, slot(from), slot(to));
        }
        for (int src = 0; src < 7; ++src)
            for (int i = 0; i < l.maxInputs; ++i) {
                const QString p = QStringLiteral("in%1.out%2.src%3").arg(i + 1).arg(c + 1).arg(src);
                compare(out, p + QStringLiteral(".level"), n(from.getInputVolume(c, i, src), 2),
                        n(to.getInputVolume(c, i, src), 2));
                compare(out, p + QStringLiteral(".on"), QString::number(from.isInputEnabled(c, i, src)),
                        QString::number(to.isInputEnabled(c, i, src)));
            }
    }
    compare(out, QStringLiteral("input level"),
            QStringLiteral("%1 %2").arg(n(from.getSourceVolume(), 2)).arg(from.getSourceSwitch()),
            QStringLiteral("%1 %2").arg(n(to.getSourceVolume(), 2)).arg(to.getSourceSwitch()));
    compare(out, QStringLiteral("output level"),
            QStringLiteral("%1 %2").arg(n(from.getMainVolume(), 2)).arg(from.getMainSwitch()),
            QStringLiteral("%1 %2").arg(n(to.getMainVolume(), 2)).arg(to.getMainSwitch()));
    compare(out, QStringLiteral("relays"), QString::number(from.getRelayMask()), QString::number(to.getRelayMask()));
    compare(out, QStringLiteral("source"), QString::number(from.getSource()), QString::number(to.getSource()));
    compare(out, QStringLiteral("source priority"), QString::number(from.getSourcePriority()),
            QString::number(to.getSourcePriority()));
    compare(out, QStringLiteral("remote time"), QString::number(from.getRemoteTime()), QString::number(to.getRemoteTime()));

    // Whatever differs in the scene part that no comparison above named.
    if (out.isEmpty() && from.scenePart() != to.scenePart())
        out << QStringLiteral("other scene bytes differ");
    return out;
}
