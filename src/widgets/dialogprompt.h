#pragma once

#include "core/userprompt.h"

// The prompt seam with the program's real dialogs: the shared notice box, the question box
// and the platform's file and directory choosers.
class DialogPrompt : public UserPrompt
{
public:
    void showNotice(const QString& text, const QString& title, bool withOk) override;
    void closeNotice() override;
    void closeNoticeAfter(int ms) override;
    bool askQuestion(const QString& text) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QStringList openFileNames(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString existingDirectory(const QString& caption, const QString& dir) override;
};
