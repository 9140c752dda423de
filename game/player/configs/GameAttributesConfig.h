#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "game/player/configs/AttributeData.h"
#include "game/player/configs/GameAttributeData.h"

namespace CoreEngine::Scripts::Configs {

/// The built-in asset "Configs/GameAttributesConfig": how the menu shows each attribute.
class GameAttributesConfig {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.GameAttributesConfig";

    std::vector<Data::GameAttributeData> Attributes;

    /// The first entry whose Type equals data.Type exactly, or null. Transient: points into
    /// Attributes.
    const Data::GameAttributeData* GetData(const Data::AttributeData& data) const;

    /// The asset read from its JSON text, or an error naming what was wrong.
    static Platform::Result<std::shared_ptr<GameAttributesConfig>> FromJson(std::string_view text);

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Attributes", self.Attributes);
    }
};

}  // namespace CoreEngine::Scripts::Configs
