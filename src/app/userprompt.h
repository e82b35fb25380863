#pragma once

#include <QString>
#include <QStringList>

// The one way the device and scene flows talk to the person at the keyboard: notices,
// questions and file or directory choosers. The widgets layer installs the real dialogs;
// tests install a scripted responder. With nothing installed, notices are dropped, questions
// are answered "Cancel" and choosers return nothing, so a flow without a user never blocks.
class UserPrompt
{
public:
    virtual ~UserPrompt();

    // The shared notice box: text replaces the previous one; withOk shows the OK button.
    virtual void showNotice(const QString& text, const QString& title, bool withOk) = 0;
    virtual void closeNotice() = 0;
    virtual void closeNoticeAfter(int ms) = 0;
    // A blocking OK / Cancel question: true on OK.
    virtual bool askQuestion(const QString& text) = 0;
    // File and directory choosers; an empty result means the user cancelled.
    virtual QString openFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QStringList openFileNames(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString existingDirectory(const QString& caption, const QString& dir) = 0;

    // The installed prompt, or null. The caller keeps ownership.
    static UserPrompt* instance();
    static void setInstance(UserPrompt* prompt);
};

// Free operations the flows call; they forward to the installed prompt.
void showNotice(const QString& text, const QString& title = QString(), bool withOk = true);
void closeNotice();
void closeNoticeAfter(int ms);
bool askQuestion(const QString& text);
