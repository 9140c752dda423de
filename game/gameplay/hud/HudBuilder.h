#pragma once

#include <vector>

namespace Platform {
class GameObject;
class RectTransform;
class Scene;
}  // namespace Platform

namespace Game::Scripts {

/// The match's heads-up display on a canvas of its own, under the touch controls and the race's
/// interface: the player bar at the top centre, the radar at the top right (under the corner
/// kept for the connection indicator) and the message feed down the left, under the back
/// button. Parts whose services the scene lacks (no player yet when the scene is opened
/// directly) are left out.
class HudBuilder {
public:
    /// World units per radar unit, and the radar's radius in radar units: 30 world units
    /// around the car, about a third of the arena's floor.
    static constexpr float RadarScale = 0.375f;
    static constexpr float RadarMaxDistance = 80.f;
    static constexpr int SortingOrder = 5;

    static Platform::GameObject& Build(Platform::Scene& scene);
    /// The panels of a built HUD that other overlays keep off (the radar and the player bar).
    static std::vector<Platform::RectTransform*> Panels(Platform::GameObject& hud);
};

}  // namespace Game::Scripts
