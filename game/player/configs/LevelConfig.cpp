/*
 * Turns experience into a level: with thresholds 10 and 25, 10 gives 1 and 25 gives MaxLevel.
 */
#include "game/player/configs/LevelConfig.h"

namespace CoreEngine::Scripts::Configs {

int LevelConfig::GetLevel(float xp) const {
    for (std::size_t i = 0; i < XpToLevel.size(); ++i) {
        if (xp < XpToLevel[i])
            return static_cast<int>(i);
    }
    return MaxLevel;
}

}  // namespace CoreEngine::Scripts::Configs
