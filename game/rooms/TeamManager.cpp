/*
 * Shares out the players between two teams and keeps the result in room and player properties,
 * which only the master client writes here. Joining raises a team's count, stores that count's key
 * on the player and sends the player a SetTeam event; leaving reads the key back and lowers the
 * same count. GetTeam derives the team from the stored key and does not need the master role.
 */
#include "game/rooms/TeamManager.h"

#include "game/rooms/GameEventCode.h"
#include "game/rooms/PhotonCallback.h"
#include "game/util/PlayerCustomPropertiesUtils.h"
#include "game/util/RoomCustomPropertiesUtils.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/RoomClient.h"

namespace CoreEngine::Scripts::Modules::GameTeam {

using Utils::PlayerCustomPropertiesUtils;
using Utils::RoomCustomPropertiesUtils;

void TeamManager::Inject(Platform::DiContainer& container) {
    _photonCallback = container.Resolve<Game::PhotonCallback>();
    _client = container.Resolve<Platform::Rooms::RoomClient>();
}

void TeamManager::Construct() {
    _onConnected = _photonCallback->OnPhotonPlayerConnectedAction.Add(
        [this](const Platform::Rooms::RoomPlayer& player) {
            OnPhotonPlayerConnectedAction(player);
        });
    _onDisconnected = _photonCallback->OnPhotonPlayerDisconnectedAction.Add(
        [this](const Platform::Rooms::RoomPlayer& player) {
            OnPhotonPlayerDisconnectedAction(player);
        });
    // The master puts itself through the same handler, so it is counted like the other players and
    // is sent its team by event too.
    if (_client->IsMasterClient()) {
        if (const Platform::Rooms::RoomPlayer* local = _client->LocalPlayer()) {
            const Platform::Rooms::RoomPlayer self = *local;
            OnPhotonPlayerConnectedAction(self);
        }
    }
}

void TeamManager::Dispose() {
    _onConnected.Reset();
    _onDisconnected.Reset();
}

void TeamManager::OnPhotonPlayerConnectedAction(const Platform::Rooms::RoomPlayer& player) {
    if (!_client->IsMasterClient())
        return;
    const std::int32_t red = RoomCustomPropertiesUtils::GetValue<std::int32_t>(RedKey, 0);
    const std::int32_t blue = RoomCustomPropertiesUtils::GetValue<std::int32_t>(BlueKey, 0);
    // From 0 and 0 the first player goes to Blue, as 0 < 0 is false, and BT becomes 1; the second
    // finds 0 < 1, goes to Red, and RT becomes 1.
    const bool toRed = red < blue;
    const std::string& key = toRed ? RedKey : BlueKey;
    RoomCustomPropertiesUtils::SetValue(key, (toRed ? red : blue) + 1);
    // The player carries the key of the count that was raised, which is how the leaving handler
    // knows what to lower.
    PlayerCustomPropertiesUtils::SetValue(player, Team, key);
    const auto team = static_cast<std::uint8_t>(toRed ? TeamEnum::Red : TeamEnum::Blue);
    Platform::Rooms::RaiseEventOptions options;
    options.TargetActors = {player.ActorNumber};
    _client->RaiseEvent(::Game::Scripts::RaisEventID::SetTeam, Protocol::Rooms::Value(team),
                        options);
}

void TeamManager::OnPhotonPlayerDisconnectedAction(const Platform::Rooms::RoomPlayer& player) {
    if (!_client->IsMasterClient())
        return;
    const std::string team = PlayerCustomPropertiesUtils::GetValue<std::string>(&player, Team, "");
    const std::int32_t count = RoomCustomPropertiesUtils::GetValue<std::int32_t>(team, 0);
    // A player who was never given a team has neither key; returning here keeps a stray entry out
    // of the room's properties.
    if (team != RedKey && team != BlueKey)
        return;
    // Stops at zero: a count of 0 gives max(0, -1) = 0.
    RoomCustomPropertiesUtils::SetValue(team, std::max(0, count - 1));
}

TeamEnum TeamManager::GetTeam(int playerID) const {
    const Platform::Rooms::RoomPlayer* player = _client->FindPlayer(playerID);
    return player ? GetTeam(*player) : TeamEnum::None;
}

TeamEnum TeamManager::GetTeam(const Platform::Rooms::RoomPlayer& player) {
    const std::string team = PlayerCustomPropertiesUtils::GetValue<std::string>(&player, Team, "");
    if (team == BlueKey)
        return TeamEnum::Blue;
    if (team == RedKey)
        return TeamEnum::Red;
    return TeamEnum::None;
}

}  // namespace CoreEngine::Scripts::Modules::GameTeam
