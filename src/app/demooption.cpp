#include "app/demooption.h"

namespace {

DemoFamily familyOf(const QString& v)
{
    if (v.compare(QLatin1String("8x12"), Qt::CaseInsensitive) == 0)
        return DemoFamily::I8O12;
    return DemoFamily::I16O16;
}

bool isFamilyName(const QString& v)
{
    return v.compare(QLatin1String("8x12"), Qt::CaseInsensitive) == 0
           || v.compare(QLatin1String("16x16"), Qt::CaseInsensitive) == 0;
}

} // namespace

DemoFamily parseDemoOption(const QStringList& args, const QByteArray& env)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--demo")) {
            if (i + 1 < args.size() && isFamilyName(args.at(i + 1)))
                return familyOf(args.at(i + 1));
            return DemoFamily::I16O16;
        }
        if (a.startsWith(QLatin1String("--demo=")))
            return familyOf(a.mid(7));
    }
    const QString e = QString::fromLocal8Bit(env).trimmed();
    if (e.isEmpty() || e == QLatin1String("0"))
        return DemoFamily::None;
    return familyOf(e);
}
