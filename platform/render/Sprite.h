#pragma once

#include <string>

namespace Platform {

/// What a sprite renderer or an image shows, by name: one of the procedural shapes below, or a
/// PNG under assets/ ("Icons/Coin" is assets/Icons/Coin.png). Empty: a plain white square.
/// Names with "..", a leading '/' or a backslash are refused and drawn as the missing sprite.
struct Sprite {
    std::string Name;

    bool Empty() const { return Name.empty(); }
    bool operator==(const Sprite&) const = default;
};

/// The procedural shapes, drawn white (tintable) where not noted, cached as textures. Beside
/// these, the game's art is drawn the same way under the names its configuration uses: the
/// skins' cars "car_0".."car_3" (light, for a tint; "car_0_body".."car_3_body" are the same
/// without their front wheels, for cars that turn them), and in their own colours the icons
/// "icon_health", "icon_defence", "icon_attack" and "icon_speed".
namespace Sprites {
inline const Sprite Square{"Square"};
/// 9-sliced: corners keep their radius when stretched.
inline const Sprite RoundedRect{"RoundedRect"};
inline const Sprite Circle{"Circle"};
inline const Sprite Ring{"Ring"};
/// Points up (+y).
inline const Sprite Arrow{"Arrow"};
inline const Sprite Star{"Star"};
/// A top-down car facing up, with dark wheels and tinted glass; 1:2.
inline const Sprite Car{"Car"};
/// The car without wheels, for cars whose front wheels turn as separate children.
inline const Sprite CarBody{"CarBody"};
inline const Sprite Wheel{"Wheel"};
/// The burnt-out car, in its own greys.
inline const Sprite CarWreck{"CarWreck"};
/// A small white burst of rays.
inline const Sprite Spark{"Spark"};
/// A fire ball in orange, yellow and white.
inline const Sprite Explosion{"Explosion"};
/// The currencies in their own colours: a coin and a gold ingot.
inline const Sprite Coin{"Coin"};
inline const Sprite GoldBar{"GoldBar"};
/// Growing piles of coins and of gold ingots, 0 the smallest, for the shop's packs.
inline const Sprite CoinPile0{"CoinPile0"};
inline const Sprite CoinPile1{"CoinPile1"};
inline const Sprite CoinPile2{"CoinPile2"};
inline const Sprite GoldPile0{"GoldPile0"};
inline const Sprite GoldPile1{"GoldPile1"};
inline const Sprite GoldPile2{"GoldPile2"};
}  // namespace Sprites

}  // namespace Platform
