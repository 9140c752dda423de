#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/rooms/RoomClient.h"

namespace TestSupport {

/// Services the room clients until `done` holds; false when 15 s of real time went by first.
inline bool ServiceUntil(const std::vector<Platform::Rooms::RoomClient*>& clients,
                         const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        for (Platform::Rooms::RoomClient* client : clients)
            client->Service();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // poll interval
    }
    return false;
}

}  // namespace TestSupport
