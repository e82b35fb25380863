/*
 * Maps a --page name to its title-bar button and clicks that button after the data manager's first
 * parameter load.
 */
#include "app/startpage.h"

#include "model/datamanager.h"
#include "ui/shell/mainpanel.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>

QStringList StartPage::names()
{
    return {QStringLiteral("home"), QStringLiteral("input"), QStringLiteral("delay"), QStringLiteral("mic")};
}

QString StartPage::buttonName(const QString& page)
{
    static const char* const buttons[] = {"HomePageButton", "InputPageButton", "DelayPageButton", "MicPageButton"};
    // Lower-cased lookup, so "Delay" also works; the index into names() picks the button, so both
    // lists must keep the same order.
    const int i = names().indexOf(page.toLower());
    return i < 0 ? QString() : QString::fromLatin1(buttons[i]);
}

void StartPage::openAfterFirstLoad(const QString& page)
{
    const QString button = buttonName(page);
    DataManager* dm = DataManager::instance();
    if (button.isEmpty() || !dm)
        return;
    // The helper object, owned by the data manager, carries the connection; deleting it after the
    // first emission drops the lambda, so only the first load opens the page.
    auto* once = new QObject(dm);
    QObject::connect(dm, &DataManager::dspParamLoaded, once, [once, button] {
        once->deleteLater();
        // Once every receiver of the load has run: the main window enables its controls
        // (the page buttons among them) in its own slot.
        QTimer::singleShot(0, [button] {
            MainPanel* panel = MainPanel::instance();
            if (!panel)
                return;
            if (auto* b = panel->window()->findChild<QPushButton*>(button))
                b->click();
        });
    });
}
