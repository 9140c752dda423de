/*
 * Runs an endless series of races to one moving end point. When the local player's car enters the
 * trigger, Win rewards this client and GenerateNewPoint moves the point and sends it out with the
 * winner's actor number. Receiving clients move their point in OnGenerateNewPoint and count the
 * race as lost. The same event, naming the newcomer, brings a joining player up to date.
 */
#include "game/gameplay/CircleEndRaceController.h"

#include "base/Log.h"
#include "game/app/signals/GameSignal.h"
#include "game/app/signals/GameplaySignals.h"
#include "game/cloud/ITitleStatisticsStorage.h"
#include "game/gameplay/PlayerGameInit.h"
#include "game/rooms/GameEventCode.h"
#include "game/rooms/PhotonCallback.h"
#include "game/rooms/ServerCallbackService.h"
#include "game/util/ServerEventHelper.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/RoomClient.h"
#include "platform/signals/SignalBus.h"

namespace Game::Scripts {

void CircleEndRaceController::Inject(Platform::DiContainer& container) {
    _serverCallbackService = container.Resolve<ServerCallbackService>();
    _photonCallback = container.Resolve<CoreEngine::Scripts::Modules::Game::PhotonCallback>();
    _statistics = container.Resolve<CoreEngine::Scripts::Modules::Cloud::ITitleStatisticsStorage>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    _client = container.Resolve<Platform::Rooms::RoomClient>();
}

void CircleEndRaceController::Start() {
    _onNewPoint = _serverCallbackService->OnGenerateNewPoint.Add(
        [this](Platform::Vec3 position, int playerId) { OnGenerateNewPoint(position, playerId); });
    _onPlayerConnected = _photonCallback->OnPhotonPlayerConnectedAction.Add(
        [this](const Platform::Rooms::RoomPlayer& player) {
            OnPhotonPlayerConnectedAction(player);
        });
}

// Both handlers capture this component, so they are dropped before it goes.
void CircleEndRaceController::OnDestroy() {
    _onNewPoint.Reset();
    _onPlayerConnected.Reset();
}

// Each client reacts only to its own car, so a win is claimed by the owner and not by everyone who
// sees the car arrive.
void CircleEndRaceController::OnTriggerEnter2D(Platform::Collider2D& other) {
    const PlayerGameInit* car = PlayerGameInit::Of(other);
    if (car && car->IsMine())
        Win(car->OwnerActor());
}

void CircleEndRaceController::Win(int ownerActor) {
    Platform::Log::Info("CircleEndRaceController: the end point is reached; a new race begins");
    _statistics->UpdateStatistics(Statistic, 1);
    _signalBus->Fire(CoreEngine::Scripts::Signals::GameSignal::AddXp(WinXp));
    _signalBus->Fire<GameplaySignals::WinRace>();
    // The winner's actor number travels with the new point, so that receivers can tell whose win
    // it was.
    GenerateNewPoint(ownerActor);
}

void CircleEndRaceController::OnGenerateNewPoint(Platform::Vec3 position, int playerId) {
    // The move comes before the actor check, because a newcomer is sent the point under its own
    // number: it must take the position but not lose a race.
    MoveTo(position);
    const auto* local = _client->LocalPlayer();
    if (local && playerId == local->ActorNumber)
        return;
    Platform::Log::Info("CircleEndRaceController: actor " + std::to_string(playerId) +
                        " reached the end point first");
    _signalBus->Fire<GameplaySignals::LoseRace>();
}

// With the default bounds x runs from -50 to 49 and y from -27 to 26. The move must precede
// SendPosition, which reads the position back from the transform.
void CircleEndRaceController::GenerateNewPoint(int playerId) {
    Platform::Random& random = GetEngine().GetRandom();
    const int x = random.Range(MinX, MaxX);
    const int y = random.Range(MinY, MaxY);
    MoveTo({static_cast<float>(x), static_cast<float>(y), 0.f});
    SendPosition(playerId, -1);
}

void CircleEndRaceController::SendPosition(int playerId, int playerToSend) {
    CoreEngine::Scripts::Utils::EventStream stream;
    stream.Append(GetTransform().Position()).Append(static_cast<std::int32_t>(playerId));
    using CoreEngine::Scripts::Utils::ServerEventHelper;
    if (playerToSend == -1)
        ServerEventHelper::SendEvent(GameEventCode::GenerateNewPoint, stream);
    else
        ServerEventHelper::SendEvent(GameEventCode::GenerateNewPoint, stream, playerToSend);
}

void CircleEndRaceController::OnPhotonPlayerConnectedAction(
    const Platform::Rooms::RoomPlayer& player) {
    // Only the master client answers, so the newcomer gets the point once and not from every
    // player.
    if (_client->IsMasterClient())
        SendPosition(player.ActorNumber, player.ActorNumber);
}

void CircleEndRaceController::MoveTo(Platform::Vec3 position) {
    // Drops any z, keeping the point in the plane z = 0.
    GetTransform().SetPosition({position.x, position.y, 0.f});
}

}  // namespace Game::Scripts
