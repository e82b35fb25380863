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
// With the rule in place (installedRule not empty) plugging the amplifier in again applies
// it; without, the commands that install sourceRule (a relative path when it is empty).
// Translated.
QString text(const QString& installedRule, const QString& sourceRule);
// text() for this machine.
QString forThisMachine();

} // namespace AccessHelp
