#pragma once

#include <functional>
#include <memory>

namespace Platform {

class DiContainer;
class Scene;

/// Gives a scene its own container under a parent (the root).
class SceneContext {
public:
    using Installer = std::function<void(DiContainer&)>;

    /// Call first in the scene's builder. Makes the scene's container as a child of `parent`
    /// and sets it on the scene, puts a "SceneContext" object first in the scene, runs
    /// `install` on the container and builds it (NonLazy bindings). The scene's objects are
    /// then injected from it; its Initialize calls run when the scene's components start
    /// (before their own Start), its Dispose calls after the scene's objects are destroyed on
    /// unload, and then the container goes.
    static std::shared_ptr<DiContainer> Install(Scene& scene, DiContainer& parent,
                                                const Installer& install = {});
};

}  // namespace Platform
