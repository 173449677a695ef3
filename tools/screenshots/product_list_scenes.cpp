#include "scene_registry.h"

void registerProductListScenes(SceneRegistry &) {}
