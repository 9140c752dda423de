/*
 * Reads the static data asset by passing its text to the shared JSON parser, adding no checks.
 */
#include "game/player/configs/StaticDataHolder.h"

#include "game/util/SerializeHelper.h"

namespace CoreEngine::Scripts::Configs {

Platform::Result<std::shared_ptr<StaticDataHolder>> StaticDataHolder::FromJson(
    std::string_view text) {
    return Utils::SerializeHelper::Parse<StaticDataHolder>(text);
}

}  // namespace CoreEngine::Scripts::Configs
