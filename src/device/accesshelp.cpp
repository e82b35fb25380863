/*
 * Chooses the message shown when the amplifier is present but cannot be opened. forThisMachine
 * gathers three facts and passes them to text, which picks one of five translated messages: the
 * first rule directory holding 70-tavo.rules, the build tree's copy of the rule, and whether the
 * process runs in a container, over SSH or at the seat. installedRule, situationOf and text take
 * their facts as arguments, so they can be exercised without the real file system or environment.
 */
#include "device/accesshelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace {
// Looked up as a plain file name in each rule directory; the same name ends the fallback path in
// text.
const char kRuleName[] = "70-tavo.rules";
}

QStringList AccessHelp::udevRuleDirs()
{
    return {QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/run/udev/rules.d"),
            QStringLiteral("/usr/lib/udev/rules.d"), QStringLiteral("/lib/udev/rules.d")};
}

QString AccessHelp::installedRule(const QStringList& dirs)
{
    // Directories are tried in the order given, so with udevRuleDirs a copy in /etc/udev/rules.d
    // wins over one in /lib/udev/rules.d; an empty list yields an empty string.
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
    // The path is fixed at build time; without the macro, or once that file is removed, the result
    // is empty and text falls back to the relative packaging path.
    const QString path = QStringLiteral(TAVO_SOURCE_UDEV_RULE);
    if (QFileInfo(path).isFile())
        return path;
#endif
    return QString();
}

AccessHelp::Situation AccessHelp::situationOf(const QStringList& environment, bool containerMarker)
{
    // A variable counts only with a non-empty value: "SSH_TTY=" is treated as unset, while
    // "SSH_TTY=/dev/pts/0" sets it.
    auto isSet = [&](const char* name) {
        const QString prefix = QLatin1String(name) + QLatin1Char('=');
        for (const QString& entry : environment)
            if (entry.startsWith(prefix) && entry.size() > prefix.size())
                return true;
        return false;
    };
    // The container check comes first, so an SSH session inside a container still gets the
    // container message.
    if (containerMarker || isSet("container"))
        return Situation::Container;
    if (isSet("SSH_CONNECTION") || isSet("SSH_CLIENT") || isSet("SSH_TTY"))
        return Situation::Remote;
    return Situation::LocalSeat;
}

AccessHelp::Situation AccessHelp::situation()
{
    // Docker and Podman leave these files in the container's root.
    const bool marker = QFileInfo::exists(QStringLiteral("/.dockerenv"))
                        || QFileInfo::exists(QStringLiteral("/run/.containerenv"));
    return situationOf(QProcessEnvironment::systemEnvironment().toStringList(), marker);
}

QString AccessHelp::ruleGroup() { return QStringLiteral("plugdev"); }

QString AccessHelp::text(const QString& installedRule, const QString& sourceRule, Situation where)
{
    // With no source rule, the message names the rule by its path relative to a source checkout.
    const QString rule = sourceRule.isEmpty() ? QStringLiteral("packaging/linux/70-tavo.rules") : sourceRule;
    if (where == Situation::Container)
        return QCoreApplication::translate("AccessHelp",
                                           "This user may not open the amplifier.\n"
                                           "This program runs in a container: the host's udev decides.\n"
                                           "Install the udev rule on the host (%1),\n"
                                           "and pass the amplifier's /dev/hidraw device into the container\n"
                                           "for this user (for example with --device /dev/hidrawN).")
            .arg(rule);
    if (where == Situation::Remote) {
        // Remotely, an installed rule leaves only group membership to fix; without it both the
        // install commands and the group step are shown.
        if (!installedRule.isEmpty())
            return QCoreApplication::translate("AccessHelp",
                                               "This user may not open the amplifier.\n"
                                               "Logged in remotely (SSH), this user has no seat: the udev rule (%1)\n"
                                               "gives the amplifier to the user at the seat and to the group %2.\n"
                                               "Join that group, then log in again:\n"
                                               "sudo adduser $USER %2")
                .arg(installedRule, ruleGroup());
        return QCoreApplication::translate("AccessHelp",
                                           "This user may not open the amplifier.\n"
                                           "Install the tavo package, or the udev rule by hand:\n"
                                           "sudo install -m 644 %1 /etc/udev/rules.d/\n"
                                           "sudo udevadm control --reload-rules && sudo udevadm trigger\n"
                                           "Logged in remotely (SSH), join the group %2, then log in again:\n"
                                           "sudo adduser $USER %2")
            .arg(rule, ruleGroup());
    }
    // At the seat an installed rule needs only a replug, because the rule takes effect when the
    // amplifier is plugged in.
    if (!installedRule.isEmpty())
        return QCoreApplication::translate("AccessHelp",
                                           "This user may not open the amplifier.\n"
                                           "The udev rule that allows it is in place (%1);\n"
                                           "it takes effect when the amplifier is plugged in.\n"
                                           "Plug the amplifier in again.")
            .arg(installedRule);
    return QCoreApplication::translate("AccessHelp",
                                       "This user may not open the amplifier.\n"
                                       "Install the tavo package, or the udev rule by hand:\n"
                                       "sudo install -m 644 %1 /etc/udev/rules.d/\n"
                                       "sudo udevadm control --reload-rules && sudo udevadm trigger\n"
                                       "Then plug the amplifier in again.")
        .arg(rule);
}

QString AccessHelp::forThisMachine() { return text(installedRule(udevRuleDirs()), sourceRule(), situation()); }
