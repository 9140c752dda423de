#pragma once

#include <memory>
#include <string_view>

#include "base/Result.h"
#include "game/player/configs/ConfigHolder.h"

namespace CoreEngine::Scripts::Configs {

/// The built-in configuration asset "Configs/StaticDataHolder": the backend's title identifier,
/// the skins and the per-level car figures.
class StaticDataHolder final : public ConfigHolder {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.StaticDataHolder";

    /// The holder read from the asset's JSON text, or an error naming what was wrong.
    static Platform::Result<std::shared_ptr<StaticDataHolder>> FromJson(std::string_view text);
};

}  // namespace CoreEngine::Scripts::Configs
