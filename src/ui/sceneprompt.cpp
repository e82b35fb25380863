/*
 * Forwards scene prompts to the selectors: a position for a mode, or scene files for a position.
 */
#include "ui/sceneprompt.h"

#include "ui/scenefileselctor.h"
#include "ui/sceneselector.h"

int ScenePrompt::chooseScenePosition(const QString& title, int mode) { return SceneSelector::choose(title, mode); }

QList<ChosenSceneFile> ScenePrompt::chooseSceneFiles(const QString& title, int position)
{
    return SceneFileSelctor::choose(title, position);
}
