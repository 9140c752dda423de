#include "game/gameplay/SpawnPoint.h"

#include "game/rooms/PhotonCallback.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"
#include "platform/tween/TweenManager.h"

namespace Game::Scripts {

void SpawnPoint::Inject(Platform::DiContainer& container) {
    _photonCallback = container.Resolve<CoreEngine::Scripts::Modules::Game::PhotonCallback>();
}

void SpawnPoint::Start() {
    _onMasterSwitched = _photonCallback->OnMasterClientSwitchedAction.Add(
        [this](const Platform::Rooms::RoomPlayer& player) {
            OnMasterClientSwitchedAction(player);
        });
}

void SpawnPoint::SetObject(Platform::GameObject*) {
    IsUsed = true;
    // Real time, like the game's other timers; bound to the point, so it dies with it.
    GetEngine().Tweens().DelayedCall(ReuseDelay, [this] { Clean(); }).SetLink(*this);
}

void SpawnPoint::OnMasterClientSwitchedAction(const Platform::Rooms::RoomPlayer&) {
    IsUsed = false;
}

}  // namespace Game::Scripts
