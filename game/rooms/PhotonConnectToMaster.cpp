/*
 * Takes the room client to the matchmaking server once, when the component starts. Start picks a
 * path by the client's state: it announces an existing connection through the shared callback
 * object, leaves one already under way alone, or opens a new one with the injected settings.
 * Failures noticed here and failures reported later through the callback object end in the same
 * popup method.
 */
#include "game/rooms/PhotonConnectToMaster.h"

#include "base/Log.h"
#include "game/app/machine/MachineState.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/hacker/HackerDetectionManager.h"
#include "game/rooms/ConnectFailedPopup.h"
#include "game/rooms/PhotonCallback.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/RoomClient.h"

namespace CoreEngine::Scripts::Modules::Game {

void PhotonConnectToMaster::Inject(Platform::DiContainer& container) {
    _dataHolder = container.Resolve<Scripts::Configs::DataHolder>();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _machineState = container.Resolve<MachineState::MachineState>();
    _photonCallback = container.Resolve<PhotonCallback>();
    _hackerDetectionManager = container.Resolve<HackerDetection::HackerDetectionManager>();
    _client = container.Resolve<Platform::Rooms::RoomClient>();
    _settings = container.Resolve<Platform::Rooms::RoomClientSettings>();
}

void PhotonConnectToMaster::Start() {
    _hackerDetectionManager->Check();
    const auto connectionConfig = _dataHolder->GetConfig<Scripts::Configs::ConnectionConfig>();
    // Subscribed before the state is looked at, so the popup is ready on each path below, also
    // where Start returns early and the connection fails afterwards.
    _onFailed = _photonCallback->OnFailedToConnectToPhotonAction.Add(
        [this] { OnFailedToConnectToPhotonAction(); });
    using Platform::Rooms::ClientState;
    switch (_client->State()) {
        case ClientState::ConnectedToMaster:
            _photonCallback->OnConnectedToMasterAction.Invoke();
            return;
        case ClientState::Disconnected:
            break;
        default:
            // Still on its way back to the matchmaking server after the last room: the
            // notification that it arrived follows by itself.
            return;
    }
    // Tested only here because the other two paths need no ConnectionConfig; a client that is
    // already connected goes on without one.
    if (!connectionConfig) {
        Platform::Log::Error("PhotonConnectToMaster: the configuration has no ConnectionConfig");
        OnFailedToConnectToPhotonAction();
        return;
    }
    // A false result is handled at once rather than left to the callback object's notification.
    if (!_client->ConnectUsingSettings(*_settings, connectionConfig->ConnectUsingSettings))
        OnFailedToConnectToPhotonAction();
}

void PhotonConnectToMaster::OnFailedToConnectToPhotonAction() {
    ShowConnectFailedPopup(_popupFactory, _windowManager, _machineState);
}

}  // namespace CoreEngine::Scripts::Modules::Game
