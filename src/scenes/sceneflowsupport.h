#pragma once

#include "scenes/scenefile.h"

class DataManager;

// Helpers the scene flows and the scene panels share.
namespace SceneFlow {

// The family of the current device object (None when there is none).
SceneFamily currentFamily();

// Reads the whole parameter image again and waits until it has arrived. False when it
// cannot come: no device open, the device went away, the read was refused or gave up.
// Nothing is shown; the caller reports.
bool reloadParameters(DataManager* dm);

} // namespace SceneFlow
