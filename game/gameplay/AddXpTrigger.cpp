/*
 * Handles a car entering the pickup's trigger: the first one takes it, the client owning that car
 * fires the experience signal, and the pickup is then removed.
 */
#include "game/gameplay/AddXpTrigger.h"

#include "base/Log.h"
#include "game/app/signals/GameSignal.h"
#include "game/gameplay/PlayerGameInit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/NetworkObjects.h"
#include "platform/rooms/NetworkView.h"
#include "platform/signals/SignalBus.h"

namespace Game::Scripts {

void AddXpTrigger::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
    _networkObjects = container.Resolve<Platform::Rooms::NetworkObjects>();
}

void AddXpTrigger::OnTriggerEnter2D(Platform::Collider2D& other) {
    const PlayerGameInit* car = PlayerGameInit::Of(other);
    if (!car || _taken)
        return;
    _taken = true;  // two cars in one step take it once
    if (car->IsMine()) {
        Platform::Log::Info("AddXpTrigger: pickup taken, +" + std::to_string(static_cast<int>(Xp)) +
                            " experience");
        _signalBus->Fire(CoreEngine::Scripts::Signals::GameSignal::AddXp(Xp));
    }
    // Removal goes from wide to narrow. The pickup's owner destroys it through the network objects
    // and stops there if that succeeds; otherwise the local copy goes. An object without a view,
    // or one that DestroyLocal does not accept, is destroyed through the engine.
    const auto* view = GetComponent<Platform::Rooms::NetworkView>();
    if (view && view->IsMine() && _networkObjects->Destroy(view->ViewId()))
        return;
    if (!view || !_networkObjects->DestroyLocal(view->ViewId()))
        GetEngine().Destroy(GetGameObject());
}

}  // namespace Game::Scripts
