#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class CanvasGroup;
class Tween;
}  // namespace Platform

namespace CoreEngine::Scripts::Utils::Animation {

/// Shows or hides a group of UI elements with a fade. The group stays present: hidden, it is
/// transparent and takes no touches.
class AnimationCanvasGroup final : public Platform::Component {
public:
    /// The UI group on its own object, taken when created (added when there is none).
    Platform::Ref<Platform::CanvasGroup> View;

    void Construct() override;
    void OnDestroy() override;

    /// Makes View react and take touches at once, stops its fades and fades it to opaque over
    /// `duration` seconds; the tween.
    Platform::Tween& AnimationIn(float duration);
    /// Makes View ignore touches at once, stops its fades and fades it out over `duration`
    /// seconds; the tween.
    Platform::Tween& AnimationOut(float duration);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::CanvasGroup& Group();
    Platform::Tween& FadeTo(float alpha, bool shown, float duration);
};

}  // namespace CoreEngine::Scripts::Utils::Animation
