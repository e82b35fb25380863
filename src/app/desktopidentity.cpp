/*
 * Sets the desktop entry id from the build's TAVO_APP_ID and the window icon: the theme icon
 * "tavo", else the embedded image.
 */
#include "app/desktopidentity.h"

#include <QGuiApplication>
#include <QIcon>

const char* DesktopIdentity::desktopFileName() { return TAVO_APP_ID; }

void DesktopIdentity::apply()
{
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopFileName()));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tavo"), QIcon(QStringLiteral(":/images/tavo.png"))));
}
