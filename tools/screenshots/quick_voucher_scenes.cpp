#include "scene_registry.h"

void registerQuickVoucherScenes(SceneRegistry &) {}
