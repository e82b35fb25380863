/*
 * Implements UserPrompt by forwarding notices to MsgBox and questions to OptionDialog, and by
 * opening the standard QFileDialog choosers over the active window.
 */
#include "widgets/dialogprompt.h"

#include "widgets/msgbox.h"
#include "widgets/optiondialog.h"

#include <QApplication>
#include <QFileDialog>

namespace {
// Null when no window of the application is active; the chooser then opens without a parent.
QWidget* chooserParent() { return QApplication::activeWindow(); }
} // namespace

void DialogPrompt::showNotice(const QString& text, const QString& title, bool withOk)
{
    MsgBox::showNotice(text, title, withOk);
}

void DialogPrompt::closeNotice() { MsgBox::closeNotice(); }

void DialogPrompt::closeNoticeAfter(int ms) { MsgBox::closeNoticeAfter(ms); }

bool DialogPrompt::askQuestion(const QString& text) { return OptionDialog::askQuestion(text); }

QString DialogPrompt::openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    // Returns an empty string when the user cancels; the other choosers likewise return empty
    // results.
    return QFileDialog::getOpenFileName(chooserParent(), caption, dir, filter);
}

QStringList DialogPrompt::openFileNames(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileNames(chooserParent(), caption, dir, filter);
}

QString DialogPrompt::saveFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(chooserParent(), caption, dir, filter);
}

QString DialogPrompt::existingDirectory(const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(chooserParent(), caption, dir);
}
