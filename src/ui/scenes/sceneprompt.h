#pragma once

#include "widgets/dialogprompt.h"

// The prompt seam with the program's real dialogs, the scene dialogs included: the position
// selector and the scene file selector, each in a modal dialog frame.
class ScenePrompt : public DialogPrompt
{
public:
    int chooseScenePosition(const QString& title, int mode) override;
    QList<ChosenSceneFile> chooseSceneFiles(const QString& title, int position) override;
};
