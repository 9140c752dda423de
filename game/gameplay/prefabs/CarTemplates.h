#pragma once

#include <string>

#include "platform/core/Math.h"

namespace Platform {
class GameObject;
class Resources;
}  // namespace Platform
namespace CoreEngine::Scripts::Configs {
class PlayerConfig;
}

namespace Game::Scripts {

/// The match's object templates: the four cars "Prefabs/Car0".."Prefabs/Car3" (one per skin of
/// the garage, in the skin's picture and colour), the crash spark "Prefabs/Collision" (a
/// network object that removes itself) and the local explosion effect.
class CarTemplates {
public:
    static constexpr const char* CollisionPath = "Prefabs/Collision";
    static constexpr int CarCount = 4;

    /// How a car of a skin looks: the garage's picture name and tint.
    struct Look {
        std::string Image = "car_0";
        Platform::Color Tint = Platform::Color::White();
    };

    /// "Prefabs/Car<index>".
    static std::string CarPath(int index);
    /// The look of the skin `index` in the configuration; the picture "car_<index>" in white
    /// when the configuration has no such skin.
    static Look LookOf(const CoreEngine::Scripts::Configs::PlayerConfig* config, int index);

    /// Registers every template of the match that is not registered yet.
    static void Register(Platform::Resources& resources,
                         const CoreEngine::Scripts::Configs::PlayerConfig* config);

    static void BuildCar(Platform::GameObject& root, const Look& look);
    static void BuildCollision(Platform::GameObject& root);
    static void BuildExplosion(Platform::GameObject& root);

    // Car size and physics, the same for every skin (the skins differ by attribute levels).
    static constexpr Platform::Vec2 CarSize{1.4f, 2.8f};  ///< world units, the picture's 1:2
    static constexpr float Mass = 1.f;                    ///< kg
    static constexpr float LinearDrag = 2.5f;             ///< per second
    static constexpr float AngularDrag = 3.5f;            ///< per second
    static constexpr float Bounciness = 0.45f;
};

}  // namespace Game::Scripts
