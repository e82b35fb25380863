#pragma once

#include <QString>
#include <QStringList>

// The command line's --page: the page the main window shows once the amplifier's parameters
// have been loaded, chosen as a click on the title bar's page button would (with
// --screenshot, the picture shows that page).
namespace StartPage {

// The names --page accepts: "home", "input", "delay", "mic".
QStringList names();
// The object name of the title bar's button for a page name; empty for any other name.
QString buttonName(const QString& page);
// After the first parameter load, clicks the page's button in the main window.
void openAfterFirstLoad(const QString& page);

} // namespace StartPage
