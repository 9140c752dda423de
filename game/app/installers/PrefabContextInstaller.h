#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace CoreEngine::Scripts::Context::Bindings {

/// Creates a list of objects from templates under its own object when its container is built.
/// They are plain instantiations: nothing is injected into them.
class PrefabContextInstaller final : public Platform::Component {
public:
    /// The templates, in creation order; set where the scene is built.
    std::vector<Platform::TemplateBuilder> Prefabs;

    void InstallBindings(Platform::DiContainer& container);

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace CoreEngine::Scripts::Context::Bindings
