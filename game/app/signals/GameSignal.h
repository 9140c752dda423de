#pragma once

namespace CoreEngine::Scripts::Signals {

/// Signals of a match.
struct GameSignal {
    /// The connection to the room service was lost during a match.
    struct Disconnect {};

    /// Experience earned (a pickup, the race end point).
    struct AddXp {
        explicit AddXp(float value) : Value(value) {}
        const float Value;
    };

    /// The player's level rose to Level.
    struct LevelUp {
        explicit LevelUp(int level) : Level(level) {}
        const int Level;
    };

    struct EndGame {};
};

}  // namespace CoreEngine::Scripts::Signals
