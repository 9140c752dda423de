#pragma once

namespace Platform {
class Scene;
}

namespace CoreEngine::Scripts::Reconnecting {

/// The content of the scene "Reconnect": a title, a progress bar with its percentage, and the
/// reconnection pipeline that feeds them.
class ReconnectScene {
public:
    /// Fills the scene; its container must exist.
    static void Fill(Platform::Scene& scene);
};

}  // namespace CoreEngine::Scripts::Reconnecting
