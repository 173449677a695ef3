#include "scene_registry.h"

void registerQuickSheetScenes(SceneRegistry &) {}
