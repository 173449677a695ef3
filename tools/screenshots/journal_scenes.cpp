#include "scene_registry.h"

void registerJournalScenes(SceneRegistry &) {}
