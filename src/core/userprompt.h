#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A scene file the user picked for a position: where it goes (0..9) and its scene bytes.
struct ChosenSceneFile {
    int position = -1;
    QByteArray data;
};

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

    // The scene dialogs (a position picker and a scene file picker in the dialog frame).
    // chooseScenePosition: mode 0 offers the positions that hold a scene, mode 1 all ten;
    // the chosen position, or -1 when cancelled or none. chooseSceneFiles: position 0..9
    // asks for one file for that position, -1 for one file per position; the valid files
    // chosen, in position order, empty when cancelled. A prompt without these dialogs
    // answers "cancelled".
    virtual int chooseScenePosition(const QString& title, int mode)
    {
        Q_UNUSED(title);
        Q_UNUSED(mode);
        return -1;
    }
    virtual QList<ChosenSceneFile> chooseSceneFiles(const QString& title, int position)
    {
        Q_UNUSED(title);
        Q_UNUSED(position);
        return {};
    }

    // The installed prompt, or null. The caller keeps ownership.
    static UserPrompt* instance();
    static void setInstance(UserPrompt* prompt);
};

// Free operations the flows call; they forward to the installed prompt.
void showNotice(const QString& text, const QString& title = QString(), bool withOk = true);
void closeNotice();
void closeNoticeAfter(int ms);
bool askQuestion(const QString& text);
// Tells the user that a flow did not start because another one is still running.
void showFlowBusyNotice();
// The scene dialogs of the installed prompt; -1 / empty without one.
inline int chooseScenePosition(const QString& title, int mode)
{
    UserPrompt* p = UserPrompt::instance();
    return p ? p->chooseScenePosition(title, mode) : -1;
}
inline QList<ChosenSceneFile> chooseSceneFiles(const QString& title, int position)
{
    UserPrompt* p = UserPrompt::instance();
    return p ? p->chooseSceneFiles(title, position) : QList<ChosenSceneFile>();
}
