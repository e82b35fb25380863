/*
 * Reads the demo settings straight from a raw argument list, without QCommandLineParser.
 * parseDemoOption takes the family from the first "--demo" or "--demo=..." and falls back to an
 * environment value. parseDemoDevice reads --demo-pid and --demo-code into a DemoDevice and
 * collects every bad value into one message.
 */
#include "app/demooption.h"

namespace {

// Any text other than "8x12", in any case, means the 16x16 family.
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
        // The first --demo decides: a family name after it is used, otherwise 16x16 is taken and
        // the next argument is left alone.
        if (a == QLatin1String("--demo")) {
            if (i + 1 < args.size() && isFamilyName(args.at(i + 1)))
                return familyOf(args.at(i + 1));
            return DemoFamily::I16O16;
        }
        // An unknown name here also gives 16x16, e.g. "--demo=4x4".
        if (a.startsWith(QLatin1String("--demo=")))
            return familyOf(a.mid(7));
    }
    // The environment counts only when no argument named the demo; empty or "0" means no demo, any
    // other value goes through familyOf.
    const QString e = QString::fromLocal8Bit(env).trimmed();
    if (e.isEmpty() || e == QLatin1String("0"))
        return DemoFamily::None;
    return familyOf(e);
}

namespace {

// The value of "--name value" or "--name=value"; null when the option is absent.
QString optionValue(const QStringList& args, const QString& name)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // A name in last place yields an empty but non-null string, so the caller still reports
        // the missing value.
        if (a == name)
            return i + 1 < args.size() ? args.at(i + 1) : QString(QLatin1String(""));
        if (a.startsWith(name + QLatin1Char('=')))
            return a.mid(name.size() + 1);
    }
    return QString();
}

} // namespace

DemoDevice parseDemoDevice(const QStringList& args, QString* error)
{
    DemoDevice d;
    QStringList problems;
    const QString pid = optionValue(args, QStringLiteral("--demo-pid"));
    if (!pid.isNull()) {
        bool ok = false;
        // Base 0 accepts "0x0101" or "257", but "0101" reads as octal 65 and is refused.
        const uint v = pid.toUInt(&ok, 0);
        if (ok && (v == 0x0101 || v == 0x0102))
            d.productId = static_cast<unsigned short>(v);
        else
            problems << QStringLiteral("--demo-pid takes 0x0101 or 0x0102, not \"%1\"").arg(pid);
    }
    const QString code = optionValue(args, QStringLiteral("--demo-code"));
    if (!code.isNull()) {
        bool ok = false;
        const qulonglong v = code.toULongLong(&ok, 0);
        if (ok && v <= 0xFFFFFFFFull) {
            d.hasCode = true;
            d.productCode = static_cast<quint32>(v);
        } else {
            problems << QStringLiteral("--demo-code takes a 32-bit number, not \"%1\"").arg(code);
        }
    }
    // Bad values leave their fields at the defaults; the problems are joined by newlines, so the
    // error is empty when every value was good.
    if (error)
        *error = problems.join(QLatin1Char('\n'));
    return d;
}
