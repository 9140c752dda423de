/*
 * Picks a car figure by the player's attribute level, with a fallback instead of an out-of-range
 * read.
 */
#include "game/gameplay/CarFigures.h"

#include <string>

#include "base/Log.h"
#include "game/player/PlayerGamestate.h"

namespace Game::Scripts {

float CarFigures::At(
    const std::vector<float>& figures,
    const CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate* state, int attribute,
    float fallback, std::string_view what) {
    // Level 0 also stands in for a null state or an attribute outside AttributesLevel.
    int level = 0;
    if (state && attribute >= 0 && attribute < static_cast<int>(state->AttributesLevel.size()))
        level = state->AttributesLevel[static_cast<std::size_t>(attribute)];
    // With figures {1, 1.2, 1.5}, level 2 gives 1.5; level 3 or -1 gives the fallback.
    if (level >= 0 && level < static_cast<int>(figures.size()))
        return figures[static_cast<std::size_t>(level)];
    Platform::Log::Error("CarFigures: PlayerConfig." + std::string(what) +
                         " has no entry for level " + std::to_string(level) + "; using " +
                         std::to_string(fallback));
    return fallback;
}

}  // namespace Game::Scripts
