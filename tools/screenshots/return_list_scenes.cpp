#include "scene_registry.h"

// The return lists and details.
void registerReturnListScenes(SceneRegistry &) {}
