#pragma once

#include <string_view>

#include "game/player/configs/BaseConfig.h"

namespace CoreEngine::Scripts::Configs {

/// When ads are shown at start.
class AdsConfig final : public ConfigRecord<AdsConfig> {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.AdsConfig";

    bool Enabled = false;
    /// An ad is asked for on every (ShowAfter + 1)-th start.
    int ShowAfter = 0;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Enabled", self.Enabled);
        visit("ShowAfter", self.ShowAfter);
    }
};

}  // namespace CoreEngine::Scripts::Configs
