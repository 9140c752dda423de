#pragma once

#include <string_view>
#include <vector>

#include "game/player/configs/BaseConfig.h"

namespace CoreEngine::Scripts::Configs {

/// The level table.
class LevelConfig final : public ConfigRecord<LevelConfig> {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.LevelConfig";

    /// The level of a player whose experience has passed the whole table.
    int MaxLevel = 0;
    /// Ascending thresholds: entry i is the experience at which level i ends.
    std::vector<float> XpToLevel;

    /// The level for this experience: the index of the first threshold above xp, or MaxLevel
    /// when none is. The thresholds are used as they stand.
    int GetLevel(float xp) const;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("MaxLevel", self.MaxLevel);
        visit("XpToLevel", self.XpToLevel);
    }
};

}  // namespace CoreEngine::Scripts::Configs
