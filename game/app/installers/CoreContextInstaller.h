#pragma once

#include <memory>

namespace Platform {
class DiContainer;
}

namespace CoreEngine::Scripts::Configs {
class StaticDataHolder;
}

namespace CoreEngine::Scripts::Context::Bindings {

/// The root container's installer: the signal bus, the core signals and their commands, and
/// the shared services.
class CoreContextInstaller {
public:
    void InstallBindings(Platform::DiContainer& container);

private:
    void Commands(Platform::DiContainer& container);
    void Singletons(Platform::DiContainer& container);
    static std::shared_ptr<Configs::StaticDataHolder> LoadStaticDataHolder(
        Platform::DiContainer& container);
};

}  // namespace CoreEngine::Scripts::Context::Bindings
