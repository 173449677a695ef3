#include "scene_registry.h"

void registerCheckoutScenes(SceneRegistry &)
{
}
