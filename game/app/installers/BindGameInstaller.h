#pragma once

#include <memory>

namespace Platform {
class DiContainer;
}

namespace CoreEngine::Scripts::Configs {
class GameAttributesConfig;
class GameSkillsConfig;
}  // namespace CoreEngine::Scripts::Configs

namespace CoreEngine::Scripts::Context::Bindings {

/// Root-container installer of the state machine's signals and the game's configuration assets.
class BindGameInstaller {
public:
    void InstallBindings(Platform::DiContainer& container);

    /// The assets behind the bindings; those left empty are read from assets/Configs.
    std::shared_ptr<Configs::GameAttributesConfig> _gameAttributesConfig;
    std::shared_ptr<Configs::GameSkillsConfig> TypeA;
    std::shared_ptr<Configs::GameSkillsConfig> TypeB;
    std::shared_ptr<Configs::GameSkillsConfig> TypeC;

private:
    void LoadAssets(Platform::DiContainer& container);
};

}  // namespace CoreEngine::Scripts::Context::Bindings
