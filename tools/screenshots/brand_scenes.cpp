#include "scene_registry.h"

void registerBrandScenes(SceneRegistry &) {}
