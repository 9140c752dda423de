#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace CoreEngine::Scripts::Signals {

/// Signals about the local car and its opponents, declared in the game scene.
struct CoreGameplaySignals {
    /// The local player's car object was created.
    struct MyPlayerCreated {
        explicit MyPlayerCreated(Platform::Ref<Platform::GameObject> player)
            : Player(std::move(player)) {}
        const Platform::Ref<Platform::GameObject> Player;
    };

    struct MyPlayerDead {};

    struct EnemyDead {
        explicit EnemyDead(int playerKilledId) : PlayerKilledID(playerKilledId) {}
        const int PlayerKilledID;
    };
};

}  // namespace CoreEngine::Scripts::Signals
