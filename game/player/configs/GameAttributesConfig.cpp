/*
 * Pairs an attribute with its menu presentation by scanning for an equal Type, and loads the asset
 * through SerializeHelper. Callers of GetData must handle null, which an unlisted Type gives.
 */
#include "game/player/configs/GameAttributesConfig.h"

#include "game/util/SerializeHelper.h"

namespace CoreEngine::Scripts::Configs {

const Data::GameAttributeData* GameAttributesConfig::GetData(
    const Data::AttributeData& data) const {
    for (const auto& entry : Attributes) {
        if (entry.Type == data.Type)
            return &entry;
    }
    return nullptr;
}

Platform::Result<std::shared_ptr<GameAttributesConfig>> GameAttributesConfig::FromJson(
    std::string_view text) {
    return Utils::SerializeHelper::Parse<GameAttributesConfig>(text);
}

}  // namespace CoreEngine::Scripts::Configs
