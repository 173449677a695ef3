#include "scene_registry.h"

void registerUnitScenes(SceneRegistry &) {}
