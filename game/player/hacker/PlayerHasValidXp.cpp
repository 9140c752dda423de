#include "game/player/hacker/PlayerHasValidXp.h"

#include <cmath>

#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::HackerDetection::Tests {

void PlayerHasValidXp::Inject(Platform::DiContainer& container) {
    _playerGamestate = container.Resolve<Modules::BasePlayerGamestate::PlayerGamestate>();
    _dataHolder = container.Resolve<Configs::DataHolder>();
}

bool PlayerHasValidXp::IsHacker() {
    const float xp = _playerGamestate->Xp.Value();
    if (!std::isfinite(xp) || xp < 0.f)
        return true;
    // The highest threshold rather than the last one: an unordered table must not shrink the
    // bound below what honest players reach. Thresholds that are not positive and finite give
    // no bound at all.
    float highest = 0.f;
    if (auto levels = _dataHolder->GetConfig<Configs::LevelConfig>())
        for (const float threshold : levels->XpToLevel)
            if (std::isfinite(threshold) && threshold > highest)
                highest = threshold;
    const double limit = highest > 0.f ? static_cast<double>(highest) * ThresholdFactor
                                       : static_cast<double>(MaxXpWithoutTable);
    return static_cast<double>(xp) > limit;
}

}  // namespace CoreEngine::Scripts::HackerDetection::Tests
