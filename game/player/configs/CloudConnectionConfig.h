#pragma once

#include <string>
#include <string_view>

#include "game/player/configs/BaseConfig.h"

namespace CoreEngine::Scripts::Configs {

/// What the client needs before it reaches the backend.
class CloudConnectionConfig final : public ConfigRecord<CloudConnectionConfig> {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.CloudConnectionConfig";

    /// The game's title identifier on the backend, set on the backend client before every login.
    std::string PlayFabId;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("PlayFabId", self.PlayFabId);
    }
};

}  // namespace CoreEngine::Scripts::Configs
