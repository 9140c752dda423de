#pragma once

#include <cstdint>
#include <string>

#include "platform/rooms/DisconnectCause.h"
#include "platform/rooms/NetworkObjectInfo.h"
#include "platform/rooms/RoomPlayer.h"

namespace Platform::Rooms {

/// Receiver of the room client's notifications: override what you need, the rest do nothing.
/// Every call comes on the main thread from RoomClient::Service(). Arguments are transient.
class RoomCallbacks {
public:
    virtual ~RoomCallbacks() = default;

    /// At the matchmaking endpoint: a room may be joined now (also after leaving a room).
    virtual void OnConnectedToMaster() {}
    /// The first connection (ConnectUsingSettings) did not come up.
    virtual void OnConnectFailed(DisconnectCause) {}
    /// An established connection ended.
    virtual void OnDisconnected(DisconnectCause) {}
    virtual void OnJoinedRoom() {}
    /// Join or create failed; the client stays connected to master.
    virtual void OnJoinRoomFailed(int /*code*/, const std::string& /*message*/) {}
    virtual void OnLeftRoom() {}
    virtual void OnMasterClientSwitched(const RoomPlayer& /*newMaster*/) {}
    virtual void OnPlayerEntered(const RoomPlayer&) {}
    /// The player has left; its network objects were removed just before.
    virtual void OnPlayerLeft(const RoomPlayer&) {}
    /// The service refused the connection: its limit of concurrent users is reached.
    virtual void OnMaxCcuReached() {}
    virtual void OnRoomPropertiesChanged(const Protocol::Rooms::Properties& /*changed*/) {}
    virtual void OnPlayerPropertiesChanged(const RoomPlayer&,
                                           const Protocol::Rooms::Properties& /*changed*/) {}
    /// Another client's network object is to be created here (live or from the room's cache).
    virtual void OnInstantiate(const NetworkObjectInfo&) {}
    /// A network object is gone (removed by its owner or the master, or its owner left).
    virtual void OnNetworkDestroy(int /*viewId*/) {}
    virtual void OnObjectState(const ObjectState&) {}
};

}  // namespace Platform::Rooms
