#pragma once

#include <string>
#include <string_view>

#include "game/player/configs/BaseConfig.h"

namespace CoreEngine::Scripts::Modules::Game::Configs {

/// Matchmaking settings.
class NetworkConfig final : public Scripts::Configs::ConfigRecord<NetworkConfig> {
public:
    static constexpr std::string_view TypeName =
        "CoreEngine.Scripts.Modules.Game.Configs.NetworkConfig";

    /// The matchmaking version that goes into every room name.
    std::string Version;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Version", self.Version);
    }
};

}  // namespace CoreEngine::Scripts::Modules::Game::Configs
