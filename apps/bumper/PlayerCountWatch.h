#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/rooms/RoomCallbacks.h"

namespace Platform::Rooms {
class RoomClient;
}

/// The most players this client has seen together in one room, counted as each notification
/// arrives: an entry and a leave handled in the same frame still count as a meeting.
class PlayerCountWatch final : public Platform::Rooms::RoomCallbacks {
public:
    explicit PlayerCountWatch(std::shared_ptr<Platform::Rooms::RoomClient> client);

    int MostSeen() const { return _most; }

    void OnJoinedRoom() override { Count(); }
    void OnPlayerEntered(const Platform::Rooms::RoomPlayer&) override { Count(); }

private:
    void Count();

    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    Platform::Subscription _receiver;
    int _most = 0;
};
