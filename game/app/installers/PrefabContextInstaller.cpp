/*
 * Runs each template on a fresh object in this component's scene and places the result under this
 * component's own object.
 */
#include "game/app/installers/PrefabContextInstaller.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace CoreEngine::Scripts::Context::Bindings {

void PrefabContextInstaller::InstallBindings(Platform::DiContainer&) {
    Platform::Engine& engine = GetEngine();
    for (const Platform::TemplateBuilder& build : Prefabs) {
        Platform::GameObject& object = engine.BeginObject(GetGameObject().GetScene(), "Prefab");
        build(object);
        // Parented before FinishBuild, so the object is already in its place in the hierarchy when
        // its build is completed.
        object.GetTransform().SetParent(&GetTransform(), false);
        engine.FinishBuild(object, nullptr);
    }
}

}  // namespace CoreEngine::Scripts::Context::Bindings
