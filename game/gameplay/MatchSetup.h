#pragma once

namespace Game::Scripts {

/// Bound in the root container when the program is told to lay the match out for a test or a
/// scripted run (`--spawn-point`, `--no-pickups`); without it the game's own rules hold.
struct MatchSetup {
    /// Index into SpawnManager::Points where the local car appears; -1: a free point drawn at
    /// random. Out of range: drawn, with a warning.
    int SpawnPoint = -1;
    /// False: the master client places no pickups (nor the crates and barrels among them).
    bool Pickups = true;
};

}  // namespace Game::Scripts
