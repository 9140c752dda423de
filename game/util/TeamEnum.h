#pragma once

#include <cstdint>

namespace CoreEngine::Scripts::GameTeam {

/// A player's team. The SetTeam room event carries it as one unsigned byte.
enum class TeamEnum : std::int32_t { None = 0, Red = 1, Blue = 2 };

/// Whether the number names a member; stored documents and room events are checked with it.
constexpr bool IsDefinedEnumValue(TeamEnum value) {
    return value == TeamEnum::None || value == TeamEnum::Red || value == TeamEnum::Blue;
}

/// The dotted class name that type tags use for this enum.
constexpr const char* DottedEnumName(TeamEnum) {
    return "CoreEngine.Scripts.GameTeam.TeamEnum";
}

}  // namespace CoreEngine::Scripts::GameTeam
