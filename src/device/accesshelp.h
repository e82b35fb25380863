#pragma once

#include <QString>
#include <QStringList>

// What the user is told when the amplifier is present but this user may not open it: the
// remedy that fits how the tool was installed.
namespace AccessHelp {

// Where udev reads rules from, in udev's order.
QStringList udevRuleDirs();
// The tool's rule ("70-tavo.rules") in the first of dirs that holds it; empty when none does.
QString installedRule(const QStringList& dirs);
// The rule in the source tree this program was built from; empty when that is gone.
QString sourceRule();
// Where this user sits: at the machine's seat (the rule's uaccess tag gives the amplifier to
// that user), logged in remotely (SSH: no seat, so only the rule's group line helps), or in a
// container (the host's udev decides, and the device must be passed in).
enum class Situation { LocalSeat, Remote, Container };
// The situation of this process: a container when the container managers' marker files or
// the "container" variable say so, remote when an SSH variable is set, else the local seat.
Situation situation();
// The same from given facts (for tests): the process's environment and whether a
// container marker file exists.
Situation situationOf(const QStringList& environment, bool containerMarker);

// The remedy, translated. At the seat: with the rule in place (installedRule not empty)
// plugging the amplifier in again applies it; without, the commands that install sourceRule
// (a relative path when it is empty). Remotely: the same, and joining the rule's group
// instead of plugging in again. In a container: the rule on the host and the device passed in.
QString text(const QString& installedRule, const QString& sourceRule,
             Situation where = Situation::LocalSeat);
// The group the rule gives the amplifier to, for users without a seat.
QString ruleGroup();
// text() for this machine.
QString forThisMachine();

} // namespace AccessHelp
