/*
 * Creates a scene's root objects, stores them in the root list that owns them and tells the engine
 * that the structure changed.
 */
#include "platform/core/Scene.h"

#include "platform/core/Engine.h"

namespace Platform {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : _engine(&engine), _name(std::move(name)), _buildIndex(buildIndex) {}

Scene::~Scene() = default;

GameObject& Scene::CreateObjectWith(std::string name, std::unique_ptr<Transform> transform) {
    auto object = std::make_unique<GameObject>(*_engine, *this, std::move(name),
                                               std::move(transform), !_building);
    // Taken before the move empties the pointer; the object's address stays the same when the list
    // grows.
    GameObject& ref = *object;
    _roots.push_back(std::move(object));
    _engine->StructureChanged();
    return ref;
}

}  // namespace Platform
