#pragma once

#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace CoreEngine::Scripts::Configs {
class PlayerConfig;
}
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}

namespace Game::Scripts {

/// The local player's car figures: an entry of a PlayerConfig list picked by an attribute level.
class CarFigures {
public:
    /// Attribute positions in PlayerGamestate::AttributesLevel.
    static constexpr int Health = 0, Defence = 1, Attack = 2, Speed = 3;

    /// `figures[level of attribute]`. A missing level counts as 0; a level past the list, or
    /// an empty list, logs one line and gives `fallback`, so bad data never stops a match.
    static float At(const std::vector<float>& figures,
                    const CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate* state,
                    int attribute, float fallback, std::string_view what);

    /// Whether a value counts as nothing: not above the smallest positive float.
    static bool IsNothing(float value) { return value <= std::numeric_limits<float>::denorm_min(); }
};

}  // namespace Game::Scripts
