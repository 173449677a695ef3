/*
 * Keeps scenes and printed documents in two lists that share one set of names: adding a name
 * already used in either one throws.
 */
#include "scene_registry.h"

#include <stdexcept>

void SceneRegistry::add(Scene scene)
{
    if (find(scene.name) || findDocument(scene.name))
        throw std::logic_error("two scenes are called " + scene.name.toStdString());
    m_scenes.push_back(std::move(scene));
}

// Gives null for an unknown name. The pointer leads into the vector, so a later add can invalidate
// it.
const Scene *SceneRegistry::find(const QString &name) const
{
    for (const Scene &scene : m_scenes)
        if (scene.name == name)
            return &scene;
    return nullptr;
}

void SceneRegistry::addDocument(DocumentScene document)
{
    if (find(document.name) || findDocument(document.name))
        throw std::logic_error("two scenes are called " + document.name.toStdString());
    m_documents.push_back(std::move(document));
}

const DocumentScene *SceneRegistry::findDocument(const QString &name) const
{
    for (const DocumentScene &document : m_documents)
        if (document.name == name)
            return &document;
    return nullptr;
}
