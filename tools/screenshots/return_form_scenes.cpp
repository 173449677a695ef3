#include "scene_registry.h"

// The return forms and their pickers.
void registerReturnFormScenes(SceneRegistry &) {}
