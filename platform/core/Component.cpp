/*
 * Reaches the transform and engine through the owning object, and hands enable changes to the
 * engine, which delivers OnEnable and OnDisable.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace Platform {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return _gameObject->GetTransform();
}

Engine& Component::GetEngine() const {
    return _gameObject->GetEngine();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    GetEngine().StructureChanged();
    // An unbuilt object is left alone: FinishBuildMany refreshes it later and reads _enabled then.
    if (_gameObject->IsBuilt())
        GetEngine().Refresh(*_gameObject);
}

bool Component::IsActiveAndEnabled() const {
    return _enableDelivered;
}

}  // namespace Platform
