#pragma once

#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace CoreEngine::Scripts::Utils::Animation {

/// Makes the sprite on its own object blink for ever: 0.6 s as it is, a fade to invisible over
/// 0.4 s and back to opaque over 0.4 s; 1.4 s a cycle.
class Blink2dAnimation final : public Platform::Component {
public:
    static constexpr float Pause = 0.6f;
    static constexpr float FadeDuration = 0.4f;

    void Construct() override;
    void OnDestroy() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::TweenHandle _sequence;
};

}  // namespace CoreEngine::Scripts::Utils::Animation
