/*
 * Turns the raw argument list into a CommandLine. A Parser holds one QCommandLineParser with the
 * tool's options and, hidden, Qt's own, so parseCommandLine and the help text see the same
 * options. parseCommandLine first splits "--demo=family" into two arguments, parses, and returns
 * at once for help or version. It then checks the options that need --demo and the file and page
 * values, and last settles the demo family from the positional name, --demo-pid and --demo-code,
 * in that order. Every rejection goes through fail, so an Error result carries only its one-line
 * message and defaults elsewhere.
 */
#include "app/commandline.h"
#include "app/startpage.h"

#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "ui/shell/aboutdialog.h"

#include <QCommandLineParser>

namespace {

// Qt's own options: QApplication takes them out of the argument list later. They are known
// here only so that they are not reported as unknown; the help does not list them.
const char* const kQtValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style", "stylesheet",
    "qmljsdebugger"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Each caller builds its own Parser: isSet and value are asked with these same option objects, so
// the parser and its options live together.
struct Parser
{
    QCommandLineParser p;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the tool version and build time and exit.")};
    QCommandLineOption demo{
        QStringLiteral("demo"),
        QStringLiteral("Work with the built-in stand-in amplifier instead of a USB device. The "
                       "family follows: 16x16 (the default) or 8x12.")};
    QCommandLineOption demoPid{
        QStringLiteral("demo-pid"),
        QStringLiteral("With --demo: the stand-in's USB product ID, 0x0101 or 0x0102 for the "
                       "8x12 family (0x0103 is the 16x16 family's only one)."),
        QStringLiteral("id")};
    QCommandLineOption demoCode{
        QStringLiteral("demo-code"),
        QStringLiteral("With --demo: the stand-in's product code, one of the family's models "
                       "(hexadecimal, e.g. 0x4600A101)."),
        QStringLiteral("code")};
    QCommandLineOption demoReset{
        QStringLiteral("demo-reset"),
        QStringLiteral("With --demo: start the stand-in amplifier fresh. It keeps its state between runs "
                       "(one per family, shared with tavoctl --demo).")};
    QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("Write a picture of the main window to <file> (PNG) shortly after the "
                       "first parameter load, then quit. For automated checks."),
        QStringLiteral("file")};
    QCommandLineOption page{
        QStringLiteral("page"),
        QStringLiteral("Show this page once the amplifier's parameters are loaded: home, input, delay or "
                       "mic. With --screenshot, the picture shows it."),
        QStringLiteral("name")};
    QCommandLineOption verbose{
        QStringLiteral("verbose"),
        QStringLiteral("Print the program's traces (USB, device, model, scenes, ...) on stderr.")};
    QCommandLineOption log{
        QStringLiteral("log"),
        QStringLiteral("Append every trace, with its time and every USB packet in and out in hex, to "
                       "<file>: attach it to a bug report."),
        QStringLiteral("file")};

    Parser()
    {
        p.setApplicationDescription(
            QStringLiteral("tavo tunes a car-audio DSP amplifier over USB HID, live."));
        // A single dash starts a long option, so "-demo" and Qt's "-platform xcb" parse like
        // "--demo" and "--platform xcb"; this is also why the "-demo=" spelling is split below.
        p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        p.addOptions({help, version, demo, demoPid, demoCode, demoReset, screenshot, page, verbose, log});
        // Only one positional argument is allowed, and only with --demo; parseCommandLine checks
        // both.
        p.addPositionalArgument(QStringLiteral("family"),
                                QStringLiteral("With --demo: 16x16 or 8x12."),
                                QStringLiteral("[16x16|8x12]"));
        for (const char* name : kQtValueOptions) {
            // The value name makes the parser take the next argument as the value, so in "-style
            // fusion" the word "fusion" is not read as a family and rejected.
            QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
            o.setFlags(QCommandLineOption::HiddenFromHelp);
            p.addOption(o);
        }
        for (const char* name : kQtFlagOptions) {
            QCommandLineOption o(QString::fromLatin1(name));
            o.setFlags(QCommandLineOption::HiddenFromHelp);
            p.addOption(o);
        }
    }
};

// A hexadecimal number with or without "0x"; false when it is not one or exceeds max.
bool parseHex(QString text, quint32 max, quint32* value)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    // Empty text or more than eight digits after the prefix is refused before conversion, e.g.
    // "0x" alone or "0x100000000".
    if (text.isEmpty() || text.size() > 8)
        return false;
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok, 16);
    // max bounds the result: with 0xFFFF, "10000" (65536) fails, so a product ID always fits 16
    // bits.
    if (!ok || v > max)
        return false;
    *value = static_cast<quint32>(v);
    return true;
}

// Product IDs in messages: at least four lower-case digits, e.g. 0x101 gives "0x0101".
QString hex4(quint32 v) { return QStringLiteral("0x%1").arg(v, 4, 16, QLatin1Char('0')); }
// Product codes in messages: eight upper-case digits, e.g. 0x4600a101 gives "0x4600A101", the form
// the help's example uses.
QString hex8(quint32 v)
{
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// The product codes the stand-in may claim for a family: the family's own model and, for
// the 8x12 family, every model the tool knows by name.
QList<quint32> familyCodes(DemoFamily family)
{
    if (family == DemoFamily::I16O16)
        return {I16O16Param::kOwnProductCode};
    // The family's own code comes first and is always accepted; each listed code joins only when
    // I8O12Param::modelName gives it a name, so the accepted codes and the error messages follow
    // that table.
    QList<quint32> codes = {I8O12Param::kOwnProductCode};
    for (quint32 c : {0x22EDA101u, 0x4600A101u, 0x4800A101u, 0x4800A102u, 0x4800A103u,
                      0x6800A102u, 0x6800A103u, 0x6800A104u, 0x6800A105u, 0x68EDA103u,
                      0x6A00A101u, 0x8C00A101u, 0x8C00A102u, 0x8CEDA101u, 0x8CEDA102u})
        if (!I8O12Param::modelName(c).isEmpty())
            codes.append(c);
    return codes;
}

// Maps a product ID to its family; None makes parseCommandLine reject the ID.
DemoFamily familyOfPid(quint32 pid)
{
    if (pid == 0x0101 || pid == 0x0102)
        return DemoFamily::I8O12;
    if (pid == static_cast<quint32>(I16O16Param::kProductId))
        return DemoFamily::I16O16;
    return DemoFamily::None;
}

QString familyName(DemoFamily f) { return f == DemoFamily::I8O12 ? QStringLiteral("8x12") : QStringLiteral("16x16"); }

// The error result: action Error and the message, with every other field left at its default.
CommandLine fail(const QString& error)
{
    CommandLine c;
    c.action = CommandLine::Error;
    c.error = error;
    return c;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    // "--demo=8x12" is the same as "--demo 8x12".
    QStringList args;
    for (const QString& a : arguments) {
        // args is empty only while the program name is handled, so the first element is never
        // split; "--demo=8x12" becomes "--demo" and "8x12", read by the parser as the flag and the
        // positional family.
        if (!args.isEmpty() && (a.startsWith(QLatin1String("--demo=")) || a.startsWith(QLatin1String("-demo=")))) {
            args << QStringLiteral("--demo") << a.mid(a.indexOf(QLatin1Char('=')) + 1);
            continue;
        }
        args << a;
    }
    // QCommandLineParser takes the first element as the program name, so an empty list gets one.
    if (args.isEmpty())
        args << QStringLiteral("tavo");

    Parser parser;
    // Unknown options and missing values fail here, before --help is looked at.
    if (!parser.p.parse(args))
        return fail(parser.p.errorText());

    CommandLine cl;
    // Help and version win over all later checks, so "--help --demo-pid bad" still prints the
    // help.
    if (parser.p.isSet(parser.help)) {
        cl.action = CommandLine::Help;
        return cl;
    }
    if (parser.p.isSet(parser.version)) {
        cl.action = CommandLine::Version;
        return cl;
    }

    const QStringList positional = parser.p.positionalArguments();
    const bool demo = parser.p.isSet(parser.demo);
    // Counted before --demo is considered, so two positional arguments fail even with --demo.
    if (positional.size() > 1)
        return fail(QStringLiteral("Unexpected argument '%1'.").arg(positional.at(1)));
    if (!demo) {
        if (!positional.isEmpty())
            return fail(QStringLiteral("Unexpected argument '%1' (a family follows --demo).")
                            .arg(positional.first()));
        // These three options have no effect without --demo and are refused rather than ignored.
        for (const QCommandLineOption* o : {&parser.demoPid, &parser.demoCode, &parser.demoReset})
            if (parser.p.isSet(*o))
                return fail(QStringLiteral("--%1 needs --demo.").arg(o->names().first()));
    }

    if (parser.p.isSet(parser.screenshot)) {
        cl.screenshot = parser.p.value(parser.screenshot);
        if (cl.screenshot.trimmed().isEmpty())
            return fail(QStringLiteral("--screenshot needs a file name."));
    }
    if (parser.p.isSet(parser.page)) {
        // Lower-cased so "--page Mic" matches; the error quotes the value as given.
        cl.page = parser.p.value(parser.page).toLower();
        if (!StartPage::names().contains(cl.page))
            return fail(QStringLiteral("Unknown page '%1' for --page: use %2.")
                            .arg(parser.p.value(parser.page), StartPage::names().join(QStringLiteral(", "))));
    }
    cl.verbose = parser.p.isSet(parser.verbose);
    if (parser.p.isSet(parser.log)) {
        cl.logFile = parser.p.value(parser.log);
        if (cl.logFile.trimmed().isEmpty())
            return fail(QStringLiteral("--log needs a file name."));
    }
    // Without --demo the DemoOptions keep their defaults, family None.
    if (!demo)
        return cl;

    // The family: named after --demo, else the one the product ID or code belongs to,
    // else 16x16.
    DemoFamily family = DemoFamily::None;
    if (!positional.isEmpty()) {
        const QString f = positional.first();
        if (f.compare(QLatin1String("8x12"), Qt::CaseInsensitive) == 0)
            family = DemoFamily::I8O12;
        else if (f.compare(QLatin1String("16x16"), Qt::CaseInsensitive) == 0)
            family = DemoFamily::I16O16;
        else
            return fail(QStringLiteral("Unknown family '%1' for --demo: use 16x16 or 8x12.").arg(f));
    }

    quint32 pid = 0;
    if (parser.p.isSet(parser.demoPid)) {
        const QString text = parser.p.value(parser.demoPid);
        // The ID must fit 16 bits and belong to a family: "0x0101" gives the 8x12 family, "0x0200"
        // fails.
        if (!parseHex(text, 0xFFFF, &pid) || familyOfPid(pid) == DemoFamily::None)
            return fail(QStringLiteral("--demo-pid %1 is not a product ID of the amplifier: use 0x0101 "
                                       "or 0x0102 (8x12) or 0x0103 (16x16).")
                            .arg(text));
        // The ID sets the family when none was named; a named family must match it, so "--demo
        // 16x16 --demo-pid 0x0102" fails.
        if (family == DemoFamily::None)
            family = familyOfPid(pid);
        else if (familyOfPid(pid) != family)
            return fail(QStringLiteral("--demo-pid %1 is not a product ID of the %2 family.")
                            .arg(hex4(pid), familyName(family)));
    }

    quint32 code = 0;
    if (parser.p.isSet(parser.demoCode)) {
        const QString text = parser.p.value(parser.demoCode);
        // Zero is refused because a zero productCode in DemoOptions means the family's own code.
        if (!parseHex(text, 0xFFFFFFFFu, &code) || code == 0)
            return fail(QStringLiteral("--demo-code %1 is not a product code (hexadecimal, e.g. 0x4600A101).")
                            .arg(text));
        const auto known = [](DemoFamily f) {
            QStringList list;
            for (quint32 c : familyCodes(f))
                list << hex8(c);
            return list.join(QStringLiteral(", "));
        };
        // With no family yet, the code picks it; a code in both lists would get the 16x16 family,
        // which is checked last.
        if (family == DemoFamily::None) {
            for (DemoFamily f : {DemoFamily::I8O12, DemoFamily::I16O16})
                if (familyCodes(f).contains(code))
                    family = f;
            if (family == DemoFamily::None)
                return fail(QStringLiteral("--demo-code %1 is not a model the tool knows: 8x12 family "
                                           "%2; 16x16 family %3.")
                                .arg(hex8(code), known(DemoFamily::I8O12), known(DemoFamily::I16O16)));
        }
        // The family now comes from the name, the ID or the loop above, and the code must be in
        // that family's list, which the message spells out.
        if (!familyCodes(family).contains(code))
            return fail(QStringLiteral("--demo-code %1 is not a model of the %2 family: use %3.")
                            .arg(hex8(code), familyName(family), known(family)));
    }

    // With no name, ID or code the family defaults to 16x16; pid and code stay zero when not
    // given, meaning the family's own values.
    cl.demo.family = family == DemoFamily::None ? DemoFamily::I16O16 : family;
    cl.demo.productId = static_cast<unsigned short>(pid);
    cl.demo.productCode = code;
    cl.demo.reset = parser.p.isSet(parser.demoReset);
    return cl;
}

// A fresh Parser gives the same option list as parsing uses, with Qt's options hidden.
QString commandLineHelp()
{
    Parser parser;
    QString text = parser.p.helpText();
    // Without an application object yet, the parser cannot name the program.
    text.replace(QLatin1String("<executable_name>"), QLatin1String("tavo"));
    return text;
}

QString versionText()
{
    return QStringLiteral("tavo %1\nBuilt in %2\n").arg(AboutDialog::toolVersion(), AboutDialog::buildTime());
}
