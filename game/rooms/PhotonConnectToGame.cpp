/*
 * Takes the player from a reached matchmaking server into a room and on to the match. Inject
 * subscribes to the connection's outcome, and Start shows the room's name, hooks the Back button
 * and starts the time-out. Once connected, ConnectToGame joins or creates the room, and its result
 * either moves the state machine to the game or ends in Fail. The flag _given is shared by all
 * these paths: once it is set, by a failure or by Cancel, late events no longer start a join,
 * enter the match or show a popup.
 */
#include "game/rooms/PhotonConnectToGame.h"

#include "base/Log.h"
#include "game/app/machine/MachineState.h"
#include "game/app/machine/StateTransitions.h"
#include "game/bots/StarterRoom.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "game/player/configs/NetworkConfig.h"
#include "game/rooms/ConnectFailedPopup.h"
#include "game/rooms/PhotonCallback.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/RoomClient.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Modules::Game {

using MachineState::StateTransitions;

void PhotonConnectToGame::Inject(Platform::DiContainer& container) {
    _machineState = container.Resolve<MachineState::MachineState>();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _dataHolder = container.Resolve<Scripts::Configs::DataHolder>();
    _playerGamestate = container.Resolve<BasePlayerGamestate::PlayerGamestate>();
    _photonCallback = container.Resolve<PhotonCallback>();
    _client = container.Resolve<Platform::Rooms::RoomClient>();
    // Subscribed already here because PhotonCallback drops a notification that finds its list
    // empty, and the join depends on this one.
    _onConnectedToMaster =
        _photonCallback->OnConnectedToMasterAction.Add([this] { OnConnectedToMasterAction(); });
    // The connection's own failure popup is up then; the time-out must not add a second.
    _onConnectFailed =
        _photonCallback->OnFailedToConnectToPhotonAction.Add([this] { _given = true; });
    _networkConfig = _dataHolder->GetConfig<Configs::NetworkConfig>();
    _starterRoom = container.TryResolve<::Game::Scripts::Bots::StarterRoom>();
}

void PhotonConnectToGame::Start() {
    if (Status)
        Status->Value = "Looking for players in " + GetRoomName();
    if (BackButton)
        _onBack = BackButton->OnClick.Add([this] { Cancel(); });
    // The call is linked to this object because its lambda uses this; it must not fire after the
    // scene has gone.
    GetEngine()
        .Tweens()
        .DelayedCall(ConnectSeconds,
                     [this] {
                         // Being in a room by now counts as success, even if the move to the game
                         // is still under way.
                         if (_given || _client->InRoom())
                             return;
                         Platform::Log::Error("PhotonConnectToGame: no room after " +
                                              std::to_string(static_cast<int>(ConnectSeconds)) +
                                              " s");
                         Fail();
                     })
        .SetLink(GetGameObject());
}

void PhotonConnectToGame::OnDestroy() {
    _onConnectedToMaster.Reset();
    _onConnectFailed.Reset();
    _onJoinedRoom.Reset();
    _onJoinRoomFailed.Reset();
    _onBack.Reset();
}

void PhotonConnectToGame::OnConnectedToMasterAction() {
    if (_given)
        return;
    ConnectToGame(GetRoomName());
}

int PhotonConnectToGame::LevelBucket(const Scripts::Configs::DataHolder& dataHolder,
                                     const BasePlayerGamestate::PlayerGamestate& playerGamestate) {
    const auto levels = dataHolder.GetConfig<Scripts::Configs::LevelConfig>();
    // Integer division puts ten levels in a bucket: levels 0 to 9 give 0 and level 27 gives 2.
    // Without a level configuration the level counts as 0.
    const int level = levels ? levels->GetLevel(playerGamestate.Xp.Value()) : 0;
    return level / 10;
}

std::string PhotonConnectToGame::GetRoomName() const {
    const int bucket =
        _starterRoom ? _starterRoom->Bucket : LevelBucket(*_dataHolder, *_playerGamestate);
    // Players meet only if their names match exactly. Version 1.2 and bucket 2 give room_1.2_2;
    // without a network configuration the version is empty and the name is room__2.
    const std::string version = _networkConfig ? _networkConfig->Version : std::string();
    return "room_" + version + "_" + std::to_string(bucket);
}

void PhotonConnectToGame::ConnectToGame(const std::string& roomName) {
    _client->SetNickName(_playerGamestate->Nick.Value().value_or(""));
    // Both results are subscribed to before the join is requested, so that neither can arrive
    // unheard.
    _onJoinedRoom = _photonCallback->OnJoinedRoomAction.Add([this] { OnJoinedRoomAction(); });
    _onJoinRoomFailed = _photonCallback->OnPhotonJoinRoomFailedAction.Add(
        [this] { OnPhotonJoinRoomFailedAction(); });
    Platform::Rooms::RoomOptions options;
    options.MaxPlayers = MaxPlayers;
    Platform::Log::Info("PhotonConnectToGame: joining " + roomName);
    // A request refused on the spot is handled like a join that failed later.
    if (!_client->JoinOrCreateRoom(roomName, options))
        OnPhotonJoinRoomFailedAction();
}

void PhotonConnectToGame::OnJoinedRoomAction() {
    _onJoinedRoom.Reset();
    // The player was already told of a failure or has cancelled, so the room is given back instead
    // of entering the match.
    if (_given) {
        _client->LeaveRoom();
        return;
    }
    _machineState->Transition(StateTransitions::GoGame);
}

void PhotonConnectToGame::OnPhotonJoinRoomFailedAction() {
    Platform::Log::Info("PhotonConnectToGame: could not join the room");
    Fail();
}

void PhotonConnectToGame::Cancel() {
    // Set before leaving, so that a join completing while this component still exists is undone by
    // OnJoinedRoomAction.
    _given = true;
    if (_client->InRoom())
        _client->LeaveRoom();
    _machineState->Transition(StateTransitions::GoMenu);
}

void PhotonConnectToGame::Fail() {
    // A failed join and the time-out can both get here; the first sets the flag, so only one popup
    // appears.
    if (_given)
        return;
    _given = true;
    ShowConnectFailedPopup(_popupFactory, _windowManager, _machineState);
}

}  // namespace CoreEngine::Scripts::Modules::Game
