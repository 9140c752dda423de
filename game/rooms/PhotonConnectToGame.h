#pragma once

#include <memory>
#include <string>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class Text;
}  // namespace Platform
namespace Platform::Rooms {
class RoomClient;
}
namespace CoreEngine::Scripts::Configs {
class DataHolder;
class LevelConfig;
}  // namespace CoreEngine::Scripts::Configs
namespace CoreEngine::Scripts::Modules::Game::Configs {
class NetworkConfig;
}
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Modules::MachineState {
class MachineState;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace Game::Scripts::Bots {
struct StarterRoom;
}

namespace CoreEngine::Scripts::Modules::Game {

class PhotonCallback;

/// In "ConnectToGame": once the matchmaking server is reached, joins (or creates, for four) the
/// room of the player's configuration version and level bucket, and enters the match. A join
/// that fails, or no room within ConnectSeconds, shows "Can't joint to game !"; after that, or
/// after Back, a room that is joined all the same is left at once.
class PhotonConnectToGame final : public Platform::Component {
public:
    static constexpr int MaxPlayers = 4;
    /// Seconds of real time from the scene's start to a joined room before the player is told.
    static constexpr float ConnectSeconds = 10.f;

    Platform::Ref<Platform::Text> Status;        // "Searching for a race…" with the room's name
    Platform::Ref<Platform::Button> BackButton;  // Cancel

    /// MachineState, WindowManager, PopupFactory, DataHolder, PlayerGamestate, PhotonCallback,
    /// the room client; subscribes to the matchmaking server being reached.
    void Inject(Platform::DiContainer& container) override;
    void Start() override;
    void OnDestroy() override;

    void OnConnectedToMasterAction();
    /// "room_" + NetworkConfig.Version + "_" + level / 10, from the current Xp; a bot started by
    /// another client (a bound `Bots::StarterRoom`) takes the starter's bucket instead.
    std::string GetRoomName() const;
    /// Level / 10 of the player's current Xp.
    static int LevelBucket(const Scripts::Configs::DataHolder& dataHolder,
                           const BasePlayerGamestate::PlayerGamestate& playerGamestate);
    void ConnectToGame(const std::string& roomName);
    void OnJoinedRoomAction();
    void OnPhotonJoinRoomFailedAction();
    /// The Back button: to the menu; a room joined from now on is left.
    void Cancel();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    void Fail();

    std::shared_ptr<MachineState::MachineState> _machineState;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Scripts::Configs::DataHolder> _dataHolder;
    std::shared_ptr<BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<PhotonCallback> _photonCallback;
    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    std::shared_ptr<Configs::NetworkConfig> _networkConfig;
    Platform::Subscription _onConnectedToMaster;
    Platform::Subscription _onConnectFailed;
    Platform::Subscription _onJoinedRoom;
    Platform::Subscription _onJoinRoomFailed;
    Platform::Subscription _onBack;
    std::shared_ptr<::Game::Scripts::Bots::StarterRoom> _starterRoom;  // null: not such a bot
    bool _given = false;  // failed or cancelled: nothing more is waited for
};

}  // namespace CoreEngine::Scripts::Modules::Game
