#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Image;
class RectTransform;
class Text;
}  // namespace Platform

namespace Game::Scripts {

/// A banner of the match (win, lose, level up): it drops in from above with a bounce, stays
/// 2.3 s and slides out to the right while it fades. One on screen ignores a new request.
class GameMessageAnimation final : public Platform::Component {
public:
    static constexpr float InTime = 0.3f;
    static constexpr float ShowTime = 2.3f;
    static constexpr float OutDelay = 0.1f;
    static constexpr float OutTime = 0.3f;
    static constexpr float DropFrom = 130.f;  // anchored y it falls from
    static constexpr float OutX = 300.f;      // anchored x it leaves to

    Platform::Ref<Platform::Text> Label;  // the banner's words, faded with it

    void Construct() override;
    void OnDestroy() override;

    void AnimationIn();
    void AnimationOut();
    bool IsAnimating() const { return _animation; }

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Ref<Platform::Image> _image;
    Platform::Ref<Platform::RectTransform> _rectTransform;
    bool _animation = false;
};

}  // namespace Game::Scripts
