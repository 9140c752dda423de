#pragma once

#include "platform/core/Component.h"

namespace CoreEngine::Scripts::Utils::Animation {

/// Turns its object for ever at a steady rate (a waiting spinner).
class SpinAnimation final : public Platform::Component {
public:
    /// Seconds a full turn takes.
    float TurnDuration = 1.2f;
    /// Turns clockwise when set.
    bool Clockwise = true;

    void Construct() override;

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace CoreEngine::Scripts::Utils::Animation
