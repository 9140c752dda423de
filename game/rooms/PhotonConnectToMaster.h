#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"

namespace Platform::Rooms {
class RoomClient;
struct RoomClientSettings;
}  // namespace Platform::Rooms
namespace CoreEngine::Scripts::Configs {
class DataHolder;
}
namespace CoreEngine::Scripts::HackerDetection {
class HackerDetectionManager;
}
namespace CoreEngine::Scripts::Modules::MachineState {
class MachineState;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Modules::Game {

class PhotonCallback;

/// In "ConnectToGame": runs the cheat check and reaches the room service's matchmaking server,
/// or, still connected from an earlier match, reports it as reached at once. A failed
/// connection shows "Can't joint to game !", whose OK returns to the menu.
class PhotonConnectToMaster final : public Platform::Component {
public:
    /// DataHolder, WindowManager, PopupFactory, MachineState, PhotonCallback,
    /// HackerDetectionManager, the room client and its settings.
    void Inject(Platform::DiContainer& container) override;
    void Start() override;
    void OnDestroy() override { _onFailed.Reset(); }

    void OnFailedToConnectToPhotonAction();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Scripts::Configs::DataHolder> _dataHolder;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<MachineState::MachineState> _machineState;
    std::shared_ptr<PhotonCallback> _photonCallback;
    std::shared_ptr<HackerDetection::HackerDetectionManager> _hackerDetectionManager;
    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    std::shared_ptr<Platform::Rooms::RoomClientSettings> _settings;
    Platform::Subscription _onFailed;
};

}  // namespace CoreEngine::Scripts::Modules::Game
