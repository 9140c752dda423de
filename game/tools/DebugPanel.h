#pragma once

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class GameObject;
class Scene;
}  // namespace Platform

namespace CoreEngine::Scripts::DebugCore {

/// The developers' panel of a scene, behind a "Debug" button at the left edge: god mode, the
/// admin upload of the configuration, the window-stack exercise and the currency buttons.
class DebugPanel {
public:
    /// Whether the program runs with --debug; without it no scene gets a panel.
    static inline bool Enabled = false;
    /// Sorting order of the panel's canvas: over the scene's HUD, under popups.
    static constexpr int CanvasOrder = 90;

    /// The panel of the menu, when Enabled.
    static void AddToMenu(Platform::Scene& scene);
    /// The arena's developer-only marks (removed at once in every build) and, when Enabled,
    /// the panel.
    static void AddToArena(Platform::Scene& scene);

    /// The panel's canvas "DebugPanel" with its toggle button "DebugToggle" and the panel
    /// "DebugView", hidden at first.
    static Platform::GameObject& Build(Platform::Scene& scene);
    /// The coordinate grid of the arena and the spawn-point labels, each under the removal
    /// marker.
    static void BuildDeveloperMarks(Platform::Scene& scene);
};

/// Runs the window-stack exercise on every click of its button, each time anew.
class TestPopupsButton final : public Platform::Component {
public:
    Platform::Ref<Platform::Button> Button;

    void Construct() override;
    void OnDestroy() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Ref<Platform::GameObject> _last;
    Platform::Subscription _onClick;
};

}  // namespace CoreEngine::Scripts::DebugCore
