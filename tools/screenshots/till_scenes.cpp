#include "scene_registry.h"

void registerTillScenes(SceneRegistry &)
{
}
