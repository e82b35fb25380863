#include "device/accesshelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
const char kRuleName[] = "70-tavo.rules";
}

QStringList AccessHelp::udevRuleDirs()
{
    return {QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/run/udev/rules.d"),
            QStringLiteral("/usr/lib/udev/rules.d"), QStringLiteral("/lib/udev/rules.d")};
}

QString AccessHelp::installedRule(const QStringList& dirs)
{
    for (const QString& dir : dirs) {
        const QString path = QDir(dir).filePath(QLatin1String(kRuleName));
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QString AccessHelp::sourceRule()
{
#ifdef TAVO_SOURCE_UDEV_RULE
    const QString path = QStringLiteral(TAVO_SOURCE_UDEV_RULE);
    if (QFileInfo(path).isFile())
        return path;
#endif
    return QString();
}

QString AccessHelp::text(const QString& installedRule, const QString& sourceRule)
{
    if (!installedRule.isEmpty())
        return QCoreApplication::translate("AccessHelp",
                                           "This user may not open the amplifier.\n"
                                           "The udev rule that allows it is in place (%1);\n"
                                           "it takes effect when the amplifier is plugged in.\n"
                                           "Plug the amplifier in again.")
            .arg(installedRule);
    const QString rule = sourceRule.isEmpty() ? QStringLiteral("packaging/linux/70-tavo.rules") : sourceRule;
    return QCoreApplication::translate("AccessHelp",
                                       "This user may not open the amplifier.\n"
                                       "Install the tavo package, or the udev rule by hand:\n"
                                       "sudo install -m 644 %1 /etc/udev/rules.d/\n"
                                       "sudo udevadm control --reload-rules && sudo udevadm trigger\n"
                                       "Then plug the amplifier in again.")
        .arg(rule);
}

QString AccessHelp::forThisMachine() { return text(installedRule(udevRuleDirs()), sourceRule()); }
