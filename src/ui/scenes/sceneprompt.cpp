/*
 * Forwards both scene prompts to the static choose functions of the position selector and the file
 * selector.
 */
#include "ui/scenes/sceneprompt.h"

#include "ui/scenes/scenefileselctor.h"
#include "ui/scenes/sceneselector.h"

int ScenePrompt::chooseScenePosition(const QString& title, int mode) { return SceneSelector::choose(title, mode); }

QList<ChosenSceneFile> ScenePrompt::chooseSceneFiles(const QString& title, int position)
{
    return SceneFileSelctor::choose(title, position);
}
