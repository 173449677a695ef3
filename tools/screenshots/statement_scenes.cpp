#include "scene_registry.h"

void registerStatementScenes(SceneRegistry &) {}
