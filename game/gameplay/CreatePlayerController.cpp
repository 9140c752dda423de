/*
 * Puts the local player's car into the match: Start chooses a place, has NetworkObjects make the
 * car there, marks it and announces it by signal. Spawn points come from the scene's SpawnManager,
 * and the skin from the gamestate.
 */
#include "game/gameplay/CreatePlayerController.h"

#include "base/Log.h"
#include "game/app/signals/CoreGameplaySignals.h"
#include "game/gameplay/MatchSetup.h"
#include "game/gameplay/SpawnManager.h"
#include "game/gameplay/SpawnPoint.h"
#include "game/gameplay/prefabs/CarTemplates.h"
#include "game/player/PlayerGamestate.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/NetworkObjects.h"
#include "platform/signals/SignalBus.h"

namespace Game::Scripts {

std::string CreatePlayerController::TemplateFor(int skin) {
    return CarTemplates::CarPath(skin >= 1 && skin <= 3 ? skin : 0);
}

void CreatePlayerController::Inject(Platform::DiContainer& container) {
    _playerGamestate =
        container.Resolve<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>();
    _networkObjects = container.Resolve<Platform::Rooms::NetworkObjects>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    // MatchSetup may be unbound, so its pointer is tested before use.
    _matchSetup = container.TryResolve<MatchSetup>();
}

void CreatePlayerController::Start() {
    Platform::Vec3 at{};
    if (auto* manager = GetEngine().FindObjectOfType<SpawnManager>()) {
        SpawnPoint* point = nullptr;
        // A negative SpawnPoint asks for no particular place. An index past the list, such as 5
        // with 4 points, or an entry whose reference is empty, logs a warning and falls through to
        // a drawn point.
        if (_matchSetup && _matchSetup->SpawnPoint >= 0) {
            const auto index = static_cast<std::size_t>(_matchSetup->SpawnPoint);
            if (index < manager->Points.size())
                point = manager->Points[index].Get();
            if (!point)
                Platform::Log::Warning("CreatePlayerController: no spawn point " +
                                       std::to_string(index) + " of " +
                                       std::to_string(manager->Points.size()) + ", drawing one");
        }
        if (!point)
            point = manager->GetEmptySpawnPoint();
        // With no manager or no point found, the car starts at the origin.
        if (point)
            at = point->GetTransform().Position();
    }
    at.z = 0.f;
    auto made = _networkObjects->Instantiate(TemplateFor(_playerGamestate->Skin.Value()), at, 0.f);
    if (!made) {
        Platform::Log::Error("CreatePlayerController: " + made.ErrorText());
        // Without a car nothing is announced, so subscribers of MyPlayerCreated are not called.
        return;
    }
    Platform::GameObject& car = *made.Value();
    // Logged before the renaming below, while the object still has the name it was made with.
    Platform::Log::Info("CreatePlayerController: " + car.Name() + " at (" + std::to_string(at.x) +
                        ", " + std::to_string(at.y) + ")");
    // The tag is set before the signal is fired, so a listener that looks the car up by tag, as
    // EndRaceUIController does, can already find it.
    car.SetTag("Player");
    car.SetName("Player");
    _signalBus->Fire(CoreEngine::Scripts::Signals::CoreGameplaySignals::MyPlayerCreated(
        Platform::Ref<Platform::GameObject>(car)));
}

}  // namespace Game::Scripts
