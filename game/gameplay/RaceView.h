#pragma once

namespace Platform {
class Camera;
class Scene;
}  // namespace Platform

namespace Game::Scripts {

class EndRaceUIController;

/// The race of the game scene: the end point in the arena, and over the arena the arrow to it
/// with its distance, the win, lose and level-up banners and the back button.
class RaceView {
public:
    /// Where the first end point of a room stands.
    static constexpr float StartX = 38.f;
    static constexpr float StartY = 18.f;
    static constexpr float Radius = 3.2f;  // world units of the trigger zone

    /// Returns the arrow's controller, so that the HUD built later can name the panels it keeps
    /// off.
    static EndRaceUIController& Build(Platform::Scene& scene, Platform::Camera& camera);
};

}  // namespace Game::Scripts
