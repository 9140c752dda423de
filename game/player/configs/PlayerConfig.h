#pragma once

#include <string_view>
#include <vector>

#include "game/player/configs/BaseConfig.h"
#include "game/player/configs/PlayerSkin.h"

namespace CoreEngine::Scripts::Configs {

/// The built-in player figures: skins, and per attribute level the car's figures. Each figure
/// list has an entry for every level from 0 to that attribute's MaxLevel.
class PlayerConfig final : public ConfigRecord<PlayerConfig> {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.PlayerConfig";

    std::vector<PlayerSkin> Skins;
    /// Full life, by health level.
    std::vector<float> Health;
    /// Damage factor (smaller is better), by defence level.
    std::vector<float> Defence;
    /// Steering factor, by attack level.
    std::vector<float> Attack;
    /// Forward-force factor, by speed level.
    std::vector<float> Speed;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Skins", self.Skins);
        visit("Health", self.Health);
        visit("Defence", self.Defence);
        visit("Attack", self.Attack);
        visit("Speed", self.Speed);
    }
};

}  // namespace CoreEngine::Scripts::Configs
