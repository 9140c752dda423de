#pragma once

#include <string_view>
#include <vector>

#include "game/player/configs/AttributeData.h"
#include "game/player/configs/BaseConfig.h"

namespace CoreEngine::Scripts::Configs {

/// The upgradable attributes, in the order health, defence, attack, speed: gameplay reads the
/// levels by position.
class AttributesList final : public ConfigRecord<AttributesList> {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.AttributesList";

    std::vector<Data::AttributeData> Attributes;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Attributes", self.Attributes);
    }
};

}  // namespace CoreEngine::Scripts::Configs
