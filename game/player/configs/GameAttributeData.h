#pragma once

#include <string>
#include <string_view>

namespace CoreEngine::Scripts::Configs::Data {

/// The menu's presentation of one attribute.
class GameAttributeData {
public:
    static constexpr std::string_view TypeName =
        "CoreEngine.Scripts.Configs.Data.GameAttributeData";

    /// Matches AttributeData::Type.
    std::string Type;
    /// Vocabulary id of the attribute's name.
    std::string NameIds;
    /// Sprite name of the icon.
    std::string Icon;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Type", self.Type);
        visit("NameIds", self.NameIds);
        visit("Icon", self.Icon);
    }
};

}  // namespace CoreEngine::Scripts::Configs::Data
