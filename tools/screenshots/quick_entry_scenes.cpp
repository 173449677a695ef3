#include "scene_registry.h"

void registerQuickEntryScenes(SceneRegistry &) {}
