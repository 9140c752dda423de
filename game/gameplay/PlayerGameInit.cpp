/*
 * Decides from the NetworkView on the car's own object whether this client drives it, and switches
 * CarBehavior off in Start when it does not. The view is looked up again on each call and nothing
 * is stored, so the answers follow its present state.
 */
#include "game/gameplay/PlayerGameInit.h"

#include "base/Log.h"
#include "game/gameplay/CarBehavior.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/rooms/NetworkView.h"

namespace Game::Scripts {

void PlayerGameInit::Start() {
    const auto* view = GetComponent<Platform::Rooms::NetworkView>();
    // A car without a view counts as not mine, so its CarBehavior is switched off as well.
    const bool mine = view && view->IsMine();
    Platform::Log::Info("PlayerGameInit: car of actor " +
                        std::to_string(view ? view->OwnerActor() : 0) +
                        (mine ? ", driven here" : ", driven by its owner"));
    if (mine)
        return;
    if (auto* behavior = GetComponent<CarBehavior>())
        behavior->SetEnabled(false);
}

PlayerGameInit* PlayerGameInit::Of(const Platform::Collider2D& collider) {
    // The collider's own object comes first; a collider on a child object finds its car through
    // the rigidbody it is attached to.
    if (auto* car = collider.GetGameObject().GetComponent<PlayerGameInit>())
        return car;
    const Platform::Rigidbody2D* body = collider.AttachedRigidbody();
    return body ? body->GetGameObject().GetComponent<PlayerGameInit>() : nullptr;
}

bool PlayerGameInit::IsMine() const {
    const auto* view = GetComponent<Platform::Rooms::NetworkView>();
    return view && view->IsMine();
}

int PlayerGameInit::OwnerActor() const {
    const auto* view = GetComponent<Platform::Rooms::NetworkView>();
    return view ? view->OwnerActor() : 0;
}

}  // namespace Game::Scripts
