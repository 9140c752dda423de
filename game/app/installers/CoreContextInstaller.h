#pragma once

namespace Platform {
class DiContainer;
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
};

}  // namespace CoreEngine::Scripts::Context::Bindings
