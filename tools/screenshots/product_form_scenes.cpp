#include "scene_registry.h"

void registerProductFormScenes(SceneRegistry &) {}
