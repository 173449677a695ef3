#include "scene_registry.h"

void registerVoucherScenes(SceneRegistry &) {}
