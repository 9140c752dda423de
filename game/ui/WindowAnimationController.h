#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class CanvasGroup;
class Tween;
}  // namespace Platform

namespace CoreEngine::Scripts::Views::Popups {

/// At the root of every window template: the window fades in by itself when it is made,
/// invisible for its first 0.3 s and opaque 0.6 s after it was made.
class WindowAnimationController final : public Platform::Component {
public:
    /// Seconds every fade-in waits before it starts, whatever its duration.
    static constexpr float InDelay = 0.3f;
    /// Seconds of the fade-in a new window plays.
    static constexpr float OpenDuration = 0.3f;

    /// The UI group on its own object (added when the template has none).
    Platform::Ref<Platform::CanvasGroup> View;

    void Construct() override;
    void OnDestroy() override;

    /// Fades View to opaque over `duration` seconds after the InDelay; the tween.
    Platform::Tween& AnimationIn(float duration);
    /// Fades View out over `duration` seconds, then destroys this object; the tween. The window
    /// stack never calls it: a window closed this way must leave the stack by other means.
    Platform::Tween& AnimationOut(float duration);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::CanvasGroup& Group();
};

}  // namespace CoreEngine::Scripts::Views::Popups
