#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Sprite.h"
#include "platform/routines/Routine.h"

namespace Platform {
class CanvasGroup;
class Text;
class Transform;
}  // namespace Platform
namespace CoreEngine::Scripts::Views::Popups {
class WindowManager;
}
namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}

namespace CoreEngine::Scripts::Views::MainMenu {

/// At the root of a window that celebrates added currency: the window fades in with its
/// text, a shower of currency icons falls under 2D physics, then the window fades out and
/// closes itself (not whatever window is on top by then).
class AddCurrencyAnimationController final : public Platform::Component {
public:
    /// Seconds from the start to the first icon.
    static constexpr float FirstIconDelay = 0.3f;
    /// Seconds between two icons.
    static constexpr float IconInterval = 0.01f;
    /// Seconds from the last icon to the fade-out.
    static constexpr float HoldAfterLastIcon = 1.5f;
    static constexpr float FadeInDuration = 0.3f;
    static constexpr float FadeOutDuration = 0.5f;

    // Set where the template is built.
    Platform::Sprite Currrency1;  ///< drawn for even draws of 0..3
    Platform::Sprite Currrency2;  ///< drawn for odd ones
    Platform::Ref<Platform::Text> Text;
    /// How many icons fall; none at 0 or less.
    int NumberOf = 0;
    /// The icons are made under it and go with it.
    Platform::Ref<Platform::Transform> Parent;
    /// Canvas units of an icon and of its collider.
    Platform::Vec2 IconSize{56.f, 56.f};

    void Inject(Platform::DiContainer& container) override;  // _windowManager, _vocabulary
    void Construct() override;
    void Start() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Routine Celebrate();
    void DropIcon();

    std::shared_ptr<Popups::WindowManager> _windowManager;
    std::shared_ptr<Modules::Vocabulary::Vocabulary> _vocabulary;
    Platform::Ref<Platform::CanvasGroup> _view;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
