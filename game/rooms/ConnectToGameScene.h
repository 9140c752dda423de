#pragma once

namespace Platform {
class Scene;
}

namespace CoreEngine::Scripts::Modules::Game {

/// The scene "ConnectToGame": "Searching for a race…" naming the room, a spinner and a Back
/// button to the menu, with the components that connect and join.
class ConnectToGameScene {
public:
    static void Fill(Platform::Scene& scene);
};

}  // namespace CoreEngine::Scripts::Modules::Game
