#pragma once

#include <string>
#include <string_view>

#include "game/player/configs/SkinColor.h"

namespace CoreEngine::Scripts::Configs {

/// One car skin; its position in PlayerConfig::Skins is its number.
class PlayerSkin {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.PlayerSkin";

    /// Sprite name of the car.
    std::string Image;
    /// Tint of the sprite.
    SkinColor Color;
    /// Shown as it is (not a vocabulary id).
    std::string Title;
    /// "<br>" stands for a line break.
    std::string Description;
    /// Price in gold; 0 means a new player owns it.
    int Price = 0;
    /// Stars lit on each of the three star lines, 0 to 3.
    int StarLine0 = 0;
    int StarLine1 = 0;
    int StarLine2 = 0;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Image", self.Image);
        visit("Color", self.Color);
        visit("Title", self.Title);
        visit("Description", self.Description);
        visit("Price", self.Price);
        visit("StarLine0", self.StarLine0);
        visit("StarLine1", self.StarLine1);
        visit("StarLine2", self.StarLine2);
    }
};

}  // namespace CoreEngine::Scripts::Configs
