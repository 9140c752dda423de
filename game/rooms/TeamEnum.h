#pragma once

#include <cstdint>

namespace CoreEngine::Scripts::Modules::GameTeam {

/// A player's team; one unsigned byte on the wire.
enum class TeamEnum : std::int32_t {
    None = 0,
    Red = 1,
    Blue = 2,
};

}  // namespace CoreEngine::Scripts::Modules::GameTeam
