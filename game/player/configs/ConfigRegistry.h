#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "game/player/configs/BaseConfig.h"

namespace CoreEngine::Scripts::Configs {

/// The record classes that a holder's list may name in its tags.
class ConfigRegistry {
public:
    /// A new record of the class with this dotted name, or null when it names no record class.
    static std::shared_ptr<BaseConfig> Create(std::string_view dottedName);
    /// Every dotted name that Create knows.
    static std::vector<std::string_view> ClassNames();
};

}  // namespace CoreEngine::Scripts::Configs
