#pragma once

#include <memory>

namespace Platform {
class DiContainer;
class Scene;
class SceneManager;
}  // namespace Platform

namespace CoreEngine::Scripts::DebugCore {

/// "Demo": the arena with three cars and no network, for trying the driving alone. The cars
/// count as this client's, E and Q switch the one in control, and nothing reaches a room. A
/// stand-in game state is bound when no player has signed in.
class DemoScene {
public:
    static constexpr const char* SceneName = "Demo";
    static constexpr int CarCount = 3;

    /// Registers the scene; its container's parent is `root`, held weakly.
    static void Register(Platform::SceneManager& scenes,
                         const std::shared_ptr<Platform::DiContainer>& root);
    /// The scene's bindings: the game events' dispatcher the cars listen to, and the stand-in
    /// game state.
    static void InstallBindings(Platform::DiContainer& container);
    /// Fills the scene once its container exists.
    static void Fill(Platform::Scene& scene);
};

}  // namespace CoreEngine::Scripts::DebugCore
