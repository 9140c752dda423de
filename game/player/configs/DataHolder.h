#pragma once

#include <string_view>

#include "game/player/configs/ConfigHolder.h"

namespace CoreEngine::Scripts::Configs {

/// The configuration document downloaded at every start for this application version: level
/// table, connection and save settings, attributes, skills, shop, ads and matchmaking. Read
/// with SerializeHelper::Parse<DataHolder>, written with SerializeHelper::ToString.
class DataHolder final : public ConfigHolder {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.DataHolder";
};

}  // namespace CoreEngine::Scripts::Configs
