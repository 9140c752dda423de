#pragma once

#include <memory>
#include <string_view>

#include "base/Result.h"
#include "game/player/configs/GameSkillsConfig.h"

namespace CoreEngine::Scripts::Configs {

/// The three built-in skill trees, one per kind.
class ListGameSkillsConfig {
public:
    GameSkillsConfig TypeA;
    GameSkillsConfig TypeB;
    GameSkillsConfig TypeC;

    /// The three trees read from the JSON texts of their assets; an error names the kind whose
    /// asset was wrong.
    static Platform::Result<std::shared_ptr<ListGameSkillsConfig>> FromJson(std::string_view typeA,
                                                                            std::string_view typeB,
                                                                            std::string_view typeC);
};

}  // namespace CoreEngine::Scripts::Configs
