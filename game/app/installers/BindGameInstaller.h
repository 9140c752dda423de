#pragma once

namespace Platform {
class DiContainer;
}

namespace CoreEngine::Scripts::Context::Bindings {

/// Root-container installer of the state machine's signals and the game's configuration assets.
class BindGameInstaller {
public:
    void InstallBindings(Platform::DiContainer& container);
};

}  // namespace CoreEngine::Scripts::Context::Bindings
