/*
 * Start schedules one delayed call that destroys the networked object through NetworkObjects, by
 * its view id, once Delay has passed.
 */
#include "game/gameplay/NetworkDestroyDelay.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/NetworkObjects.h"
#include "platform/rooms/NetworkView.h"
#include "platform/tween/TweenManager.h"

namespace Game::Scripts {

void NetworkDestroyDelay::Inject(Platform::DiContainer& container) {
    _networkObjects = container.Resolve<Platform::Rooms::NetworkObjects>();
}

void NetworkDestroyDelay::Start() {
    GetEngine()
        .Tweens()
        .DelayedCall(
            Delay,
            [this] {
                // Ownership is read when the delay ends, not in Start, so the client that owns the
                // object at that moment destroys it and the others do nothing.
                const auto* view = GetComponent<Platform::Rooms::NetworkView>();
                if (view && view->IsMine())
                    _networkObjects->Destroy(view->ViewId());
            },
            false)
        .SetLink(*this);
}

}  // namespace Game::Scripts
