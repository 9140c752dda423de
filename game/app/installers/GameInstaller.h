#pragma once

namespace Platform {
class DiContainer;
}

namespace CoreEngine::Scripts::Context::Bindings {

/// The game scene's installer: the race signals, the local car's signals, the scene's event
/// dispatcher and the teams.
class GameInstaller {
public:
    void InstallBindings(Platform::DiContainer& container);
};

}  // namespace CoreEngine::Scripts::Context::Bindings
