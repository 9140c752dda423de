#pragma once

namespace Platform {
class Scene;
}

namespace Game::Scripts {

/// Fills the scene "Game" once its container exists: the arena with its spawn points, the
/// follow camera, the input components with their on-screen controls, the name plates, the
/// spawn manager and the creation of the local car.
class GameScene {
public:
    /// Vertical view angle of the follow camera: 22 world units from bottom to top at the
    /// resting distance of 2, widening with the car's pedal.
    static constexpr float CameraFieldOfView = 159.39f;

    static void Fill(Platform::Scene& scene);
};

}  // namespace Game::Scripts
