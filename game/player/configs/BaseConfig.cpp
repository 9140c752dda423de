/*
 * Creates records by name through ConfigRegistry, or bare ones directly; defined here because
 * ConfigRegistry.h itself includes BaseConfig.h.
 */
#include "game/player/configs/BaseConfig.h"

#include "game/player/configs/ConfigRegistry.h"

namespace CoreEngine::Scripts::Configs {

std::shared_ptr<BaseConfig> BaseConfig::CreateForClass(std::string_view dottedName) {
    return ConfigRegistry::Create(dottedName);
}

std::shared_ptr<BaseConfig> BaseConfig::CreateBare() {
    return std::make_shared<BaseConfig>();
}

}  // namespace CoreEngine::Scripts::Configs
