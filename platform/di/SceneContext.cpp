/*
 * Ties a child container's life to its scene. The unload callback and the kernel hold weak
 * pointers, so neither keeps the container alive.
 */
#include "platform/di/SceneContext.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/di/SceneKernel.h"

namespace Platform {

std::shared_ptr<DiContainer> SceneContext::Install(Scene& scene, DiContainer& parent,
                                                   const Installer& install) {
    auto container = parent.CreateChild(&scene);
    scene.SetContainer(container);
    std::weak_ptr<DiContainer> weak = container;
    scene.OnUnloaded([weak] {
        if (auto c = weak.lock())
            c->Dispose();
    });
    scene.CreateObject("SceneContext").AddComponent<SceneKernel>(weak);
    if (install)
        install(*container);
    // Runs after the installer, so its bindings exist when the NonLazy ones are made.
    container->Build();
    return container;
}

}  // namespace Platform
