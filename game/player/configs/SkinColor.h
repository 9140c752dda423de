#pragma once

#include <string_view>

namespace CoreEngine::Scripts::Configs {

/// A tint colour, each channel 0 to 1. Opaque white (no tint) by default.
class SkinColor {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.SkinColor";

    float R = 1;
    float G = 1;
    float B = 1;
    float A = 1;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("R", self.R);
        visit("G", self.G);
        visit("B", self.B);
        visit("A", self.A);
    }
};

}  // namespace CoreEngine::Scripts::Configs
