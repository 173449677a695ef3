#include "scene_registry.h"

void registerCategoryScenes(SceneRegistry &) {}
