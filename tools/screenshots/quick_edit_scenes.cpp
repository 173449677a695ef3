#include "scene_registry.h"

void registerQuickEditScenes(SceneRegistry &) {}
