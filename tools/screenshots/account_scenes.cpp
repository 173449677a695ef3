#include "scene_registry.h"

void registerAccountScenes(SceneRegistry &) {}
