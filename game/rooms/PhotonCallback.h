#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/di/Live.h"
#include "platform/rooms/RoomCallbacks.h"

namespace Platform {
class SignalBus;
}
namespace Platform::Rooms {
class RoomClient;
}
namespace CoreEngine::Scripts::Modules::Analytics {
class IAnalytics;
}

namespace CoreEngine::Scripts::Modules::Game {

/// The one receiver of the room client's notifications. It turns those the game cares about
/// into callback lists that components subscribe to (an RAII subscription each), and players
/// entering or leaving into PhotonSignal signals as well. The root container makes it at once,
/// on an object of its own that survives scene loads. A notification that finds a list empty
/// is dropped.
class PhotonCallback final : public Platform::Component, public Platform::Rooms::RoomCallbacks {
public:
    using Player = const Platform::Rooms::RoomPlayer&;

    Platform::CallbackList<> OnLeftRoomAction;
    Platform::CallbackList<Player> OnMasterClientSwitchedAction;
    Platform::CallbackList<> OnPhotonJoinRoomFailedAction;
    Platform::CallbackList<> OnFailedToConnectToPhotonAction;
    Platform::CallbackList<> OnJoinedRoomAction;
    Platform::CallbackList<Player> OnPhotonPlayerConnectedAction;
    Platform::CallbackList<Player> OnPhotonPlayerDisconnectedAction;
    Platform::CallbackList<> OnConnectedToMasterAction;
    Platform::CallbackList<> OnDisconnectedFromPhotonAction;

    /// Signal bus, analytics and the room client; a root without a room client (tests of other
    /// modules) gets no notifications.
    void Inject(Platform::DiContainer& container) override;
    void Construct() override;

    // Platform::Rooms::RoomCallbacks
    void OnConnectedToMaster() override;
    void OnConnectFailed(Platform::Rooms::DisconnectCause cause) override;
    void OnDisconnected(Platform::Rooms::DisconnectCause cause) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(int code, const std::string& message) override;
    void OnLeftRoom() override;
    void OnMasterClientSwitched(const Platform::Rooms::RoomPlayer& newMaster) override;
    void OnPlayerEntered(const Platform::Rooms::RoomPlayer& player) override;
    void OnPlayerLeft(const Platform::Rooms::RoomPlayer& player) override;
    void OnMaxCcuReached() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Platform::SignalBus> _signalBus;
    // Resolved when an event is sent: made at start-up, before the analytics client may be.
    Platform::Live<Analytics::IAnalytics> _analytics;
    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    Platform::Subscription _receiver;
};

}  // namespace CoreEngine::Scripts::Modules::Game
