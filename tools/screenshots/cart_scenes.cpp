#include "scene_registry.h"

void registerCartScenes(SceneRegistry &)
{
}
