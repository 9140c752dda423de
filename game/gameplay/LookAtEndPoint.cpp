/*
 * Finds the end point once in Construct, hides its object in Start on a car owned by another
 * player, and otherwise turns it each LateUpdate. A missing end point or parent leaves the
 * rotation as it is.
 */
#include "game/gameplay/LookAtEndPoint.h"

#include <cmath>

#include "game/gameplay/CircleEndRaceController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/rooms/NetworkView.h"

namespace Game::Scripts {

float LookAtEndPoint::GetYRotFromVec(Platform::Vec3 first, Platform::Vec3 second) {
    return std::atan2(first.x - second.x, first.y - second.y) / 3.1415927f * 180.f;
}

void LookAtEndPoint::Construct() {
    _end = GetEngine().FindObjectOfType<CircleEndRaceController>();
}

void LookAtEndPoint::Start() {
    const Platform::Transform* parent = GetTransform().Parent();
    const auto* view =
        parent ? parent->GetGameObject().GetComponent<Platform::Rooms::NetworkView>() : nullptr;
    if (view && !view->IsMine())
        GetGameObject().SetActive(false);
}

void LookAtEndPoint::LateUpdate() {
    const Platform::Transform* parent = GetTransform().Parent();
    if (!_end || !parent)
        return;
    // Sets the world rotation, so the car's own turn does not carry the arrow along. With the car
    // at (0, 0) and the end at (10, 0), atan2(-10, 0) is -90 degrees, giving 270: right, for an
    // arrow drawn upwards.
    GetTransform().SetRotation(180.f -
                               GetYRotFromVec(parent->Position(), _end->GetTransform().Position()));
}

}  // namespace Game::Scripts
