#pragma once

namespace Game::Scripts {

/// Signals of the race, declared in the game scene.
struct GameplaySignals {
    /// The local car reached the end point.
    struct WinRace {};
    /// Another player reached the end point.
    struct LoseRace {};
};

}  // namespace Game::Scripts
