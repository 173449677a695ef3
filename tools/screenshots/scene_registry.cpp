#include "scene_registry.h"

#include <stdexcept>

void SceneRegistry::add(Scene scene)
{
    if (find(scene.name))
        throw std::logic_error("two scenes are called " + scene.name.toStdString());
    m_scenes.push_back(std::move(scene));
}

const Scene *SceneRegistry::find(const QString &name) const
{
    for (const Scene &scene : m_scenes)
        if (scene.name == name)
            return &scene;
    return nullptr;
}
