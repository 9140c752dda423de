#pragma once

#include <memory>

#include "game/player/hacker/IHackerTest.h"

namespace CoreEngine::Scripts::Configs {
class DataHolder;
}
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}

namespace CoreEngine::Scripts::HackerDetection::Tests {

/// Finds the player's experience implausible when it is not finite, is negative, or exceeds
/// 100 times the highest threshold of the level table (100,000 when the table has none).
class PlayerHasValidXp final : public IHackerTest {
public:
    /// The bound used when the level table gives none.
    static constexpr float MaxXpWithoutTable = 100000.f;
    /// How many times the highest threshold an experience may reach.
    static constexpr float ThresholdFactor = 100.f;

    void Inject(Platform::DiContainer& container) override;
    bool IsHacker() override;

private:
    std::shared_ptr<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<Configs::DataHolder> _dataHolder;
};

}  // namespace CoreEngine::Scripts::HackerDetection::Tests
