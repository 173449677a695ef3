#include "scene_registry.h"

void registerServiceItemScenes(SceneRegistry &) {}
