/*
 * Directs network object creation through the injecting container for as long as the returned
 * subscription is held.
 */
#include "platform/rooms/NetworkScene.h"

#include "platform/di/DiContainer.h"
#include "platform/rooms/NetworkObjects.h"

namespace Platform::Rooms {

void NetworkScene::Inject(DiContainer& container) {
    _hook = container.Resolve<NetworkObjects>()->SetCreateHook(NetworkObjects::HookFor(container));
}

}  // namespace Platform::Rooms
