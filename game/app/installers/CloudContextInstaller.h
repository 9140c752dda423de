#pragma once

namespace Platform {
class DiContainer;
}

namespace CoreEngine::Scripts::Context::Bindings {

/// Root-container installer of the backend storages and the cloud signals with their commands.
class CloudContextInstaller {
public:
    void InstallBindings(Platform::DiContainer& container);
};

}  // namespace CoreEngine::Scripts::Context::Bindings
