#include "scene_registry.h"

void registerProductFileScenes(SceneRegistry &) {}
