#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/util/NotifiableValue.h"

namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {

/// The player's saved progress, one instance bound in the root container. Its document is
/// SerializeHelper::ToString of it. Not copyable: views subscribe to its values.
class PlayerGamestate {
public:
    static constexpr std::string_view TypeName =
        "CoreEngine.Scripts.Modules.BasePlayerGamestate.PlayerGamestate";

    /// Nickname shown to the other players; absent when a document says so.
    Utils::NotifiableValue<std::optional<std::string>> Nick{std::string("Player")};
    /// Life of the player's car.
    Utils::NotifiableValue<float> Life{0.0f};
    /// Total experience; the level comes from LevelConfig::GetLevel.
    Utils::NotifiableValue<float> Xp{0.0f};
    /// The cheat flag.
    Utils::NotifiableValue<bool> IsHacker{false};
    /// Number of the chosen skin, its position in PlayerConfig::Skins.
    Utils::NotifiableValue<int> Skin{0};
    /// Level per attribute, in the order of AttributesList::Attributes (health, defence, attack,
    /// speed). Changing an entry notifies nobody.
    std::vector<int> AttributesLevel;
    /// Per skin of PlayerConfig::Skins: true while locked. Changing an entry notifies nobody.
    std::vector<bool> SkinBlock;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Nick", self.Nick);
        visit("Life", self.Life);
        visit("Xp", self.Xp);
        visit("IsHacker", self.IsHacker);
        visit("Skin", self.Skin);
        visit("AttributesLevel", self.AttributesLevel);
        visit("SkinBlock", self.SkinBlock);
    }
};

}  // namespace CoreEngine::Scripts::Modules::BasePlayerGamestate
