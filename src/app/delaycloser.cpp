/*
 * Shortly after construction, warns that the program is already open, then quits the application's
 * event loop.
 */
#include "app/delaycloser.h"

#include "core/timing.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

DelayCloser::DelayCloser(QObject* parent)
    : QObject(parent)
{
    QTimer::singleShot(Timing::ms(100), this, &DelayCloser::check);
}

void DelayCloser::check()
{
    QMessageBox::warning(nullptr, tr("Warning!!!"), tr("The program has been opened, please check!"),
                         QMessageBox::Ok);
    QCoreApplication::quit();
}
