#include "ui/outputs/delayunit.h"

#include "core/configmanger.h"

#include <QCoreApplication>

#include <cmath>

double DelayUnit::factor(int unit)
{
    switch (unit) {
    case Cm:
        return kCmPerMs;
    case Inch:
        return kCmPerMs / kCmPerInch;
    default:
        return 1.0;
    }
}

QString DelayUnit::name(int unit)
{
    switch (unit) {
    case Cm:
        return QCoreApplication::translate("DelayUnit", "cm");
    case Inch:
        return QCoreApplication::translate("DelayUnit", "inch");
    default:
        return QCoreApplication::translate("DelayUnit", "ms");
    }
}

// Enough digits that every 0.01 ms step shows as its own value (0.343 cm, 0.135 inch),
// and few enough that the rounding of the display stays far below half a step.
int DelayUnit::decimals(int unit)
{
    return unit == Cm ? 1 : 2;
}

double DelayUnit::fromMs(double ms, int unit)
{
    return ms * factor(unit);
}

double DelayUnit::toMs(double shown, int unit)
{
    const double ms = shown / factor(unit);
    return std::round(ms / kMsStep) * kMsStep;
}

int DelayUnit::stored()
{
    ConfigManger* config = ConfigManger::instance();
    const QString v = config ? config->delayUnit() : QString();
    if (v == name(Cm))
        return Cm;
    if (v == name(Inch))
        return Inch;
    return Ms;
}

void DelayUnit::store(int unit)
{
    if (ConfigManger* config = ConfigManger::instance())
        config->setDelayUnit(name(unit));
}
