#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CoreEngine::Scripts::Configs::Data {

/// The menu's presentation of one skill and its place in its tree.
class GameSkillBaseData {
public:
    static constexpr std::string_view TypeName =
        "CoreEngine.Scripts.Configs.Data.GameSkillBaseData";

    /// Matches SkillBaseData::Type.
    std::string Type;
    /// Sprite name of the icon.
    std::string Icon;
    /// Vocabulary id of the title.
    std::string TitleIds;
    /// Vocabulary id of the description.
    std::string DescriptionIds;
    /// The Types of the skill's children, in layout order.
    std::vector<std::string> Children;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Type", self.Type);
        visit("Icon", self.Icon);
        visit("TitleIds", self.TitleIds);
        visit("DescriptionIds", self.DescriptionIds);
        visit("Children", self.Children);
    }
};

}  // namespace CoreEngine::Scripts::Configs::Data
