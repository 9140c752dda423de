#pragma once

#include <cstdint>

namespace Game::Scripts {

/// Codes of the game's events. No event uses 3.
struct GameEventCode {
    static constexpr std::uint8_t GenerateNewPoint = 0;  // [end point (vector), actor]
    static constexpr std::uint8_t CarDestroy = 1;        // [owner's actor]
    static constexpr std::uint8_t CarAlife = 2;          // [owner's actor]
    static constexpr std::uint8_t CleanSpawnObject = 4;  // [pickup's view id]
};

/// Codes of events that are not arrays. SetTeam shares 0 with GenerateNewPoint: its payload is
/// one byte, not an array, which is how receivers tell them apart.
struct RaisEventID {
    static constexpr std::uint8_t SetTeam = 0;
};

}  // namespace Game::Scripts
