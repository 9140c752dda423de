#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Game::Scripts {

class CircleEndRaceController;

/// On a child of a car: turns towards the end point, so that its arrow points the way. Shown
/// over the local car only; other players' cars carry it hidden.
class LookAtEndPoint final : public Platform::Component {
public:
    void Construct() override;
    void Start() override;
    void LateUpdate() override;

    static float GetYRotFromVec(Platform::Vec3 first, Platform::Vec3 second);

private:
    Platform::Ref<CircleEndRaceController> _end;
};

}  // namespace Game::Scripts
