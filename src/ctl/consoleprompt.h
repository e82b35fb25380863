#pragma once

#include "core/userprompt.h"

#include <QList>
#include <QString>
#include <cstdio>

// The prompt interface on a console: what the window shows in its notice box goes to
// stderr as "tavoctl: ..." lines; a progress notice ("Loading ... 42%") becomes a bar
// that redraws itself on one line when stderr is a terminal and is left out otherwise.
// Questions are answered by --yes, asked on the terminal when stdin is one, and refused
// otherwise, so nothing ever waits for input that cannot come. File and directory choosers
// and the scene pickers answer what the command line named beforehand.
class ConsolePrompt : public UserPrompt
{
public:
    ConsolePrompt(std::FILE* err, bool assumeYes);
    ~ConsolePrompt() override;

    // Overrides for tests: whether stderr / stdin count as terminals.
    void setTerminal(bool errIsTerminal, bool inIsTerminal);

    // Answers of the choosers: the file (open and save), the files, the directory.
    void setFile(const QString& path) { m_file = path; }
    void setDirectory(const QString& dir) { m_dir = dir; }
    void setScenePosition(int pos) { m_position = pos; }
    void setSceneFiles(const QList<ChosenSceneFile>& files) { m_sceneFiles = files; }

    // Every notice shown since the last call (progress notices excluded), for the commands
    // that tell a flow's outcome from its texts.
    QStringList takeNotices();
    // Questions that were refused because nobody could answer them.
    int refusedQuestions() const { return m_refused; }

    // The bar: "[#####.....]  42%  Loading"; redraws only when the percent changes.
    void progress(const QString& what, int percent);
    void endProgress();

    void showNotice(const QString& text, const QString& title, bool withOk) override;
    void closeNotice() override;
    void closeNoticeAfter(int ms) override;
    bool askQuestion(const QString& text) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QStringList openFileNames(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString existingDirectory(const QString& caption, const QString& dir) override;
    int chooseScenePosition(const QString& title, int mode) override;
    QList<ChosenSceneFile> chooseSceneFiles(const QString& title, int position) override;

    // "Loading ... 42%" -> 42 and "Loading ..."; -1 for a text that is no progress notice.
    static int progressPercent(const QString& text, QString* what = nullptr);

private:
    void line(const QString& text);

    std::FILE* m_err;
    bool m_yes;
    bool m_errTty;
    bool m_inTty;
    bool m_barShown = false;
    int m_lastPercent = -1;
    QString m_lastNotice;
    QStringList m_notices;
    int m_refused = 0;
    QString m_file;
    QString m_dir;
    int m_position = -1;
    QList<ChosenSceneFile> m_sceneFiles;
};
