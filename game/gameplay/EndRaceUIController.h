#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Camera;
class RectTransform;
struct Rect;
class SignalBus;
class Text;
}  // namespace Platform

class CarBehavior;

namespace Game::Scripts {

class CircleEndRaceController;

/// The on-screen arrow to the end point: over the point while it is on screen, at the nearest
/// screen margin when it is not, turned from the local car towards it, with the distance.
class EndRaceUIController final : public Platform::Component {
public:
    static constexpr float LabelGap = 52.f;  // canvas units between the arrow and the label

    Platform::Ref<Platform::RectTransform> X;  // the arrow, drawn pointing up
    Platform::Ref<Platform::Text> Distance;    // "12.3M"
    Platform::Ref<CircleEndRaceController> endPoint;
    Platform::Ref<Platform::Camera> _camera;
    Platform::Ref<::CarBehavior> player;  // the local car, once it exists
    /// HUD panels that the arrow and its label keep off (radar, player bar, back button).
    std::vector<Platform::Ref<Platform::RectTransform>> KeepOut;
    static constexpr float KeepOutMargin = 40.f;  // canvas units kept clear around a panel

    void Inject(Platform::DiContainer& container) override;  // the signal bus
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override { _onMyPlayer.Reset(); }

    /// Degrees: atan2(first.x - second.x, first.y - second.y) in degrees.
    static float GetYRotFromVec(Platform::Vec3 first, Platform::Vec3 second);
    /// "{0:F1}M": one digit after the point, then M.
    static std::string FormatDistance(float distance);
    /// The arrow's place in viewport fractions (within `bounds`) moved the least way out of
    /// every panel (also in viewport fractions) that holds it.
    static Platform::Vec2 AvoidPanels(Platform::Vec2 at, std::span<const Platform::Rect> panels,
                                      const Platform::Rect& bounds);

private:
    // Fills _panels: KeepOut in viewport fractions, with the margin.
    void PanelsInViewport();

    std::shared_ptr<Platform::SignalBus> _signalBus;
    Platform::Subscription _onMyPlayer;
    std::vector<Platform::Rect> _panels;  // reused every frame
};

}  // namespace Game::Scripts
