/*
 * Passes each BeginFrame call on to the shared client's Service().
 */
#include "platform/rooms/RoomSystem.h"

#include "base/Assert.h"
#include "platform/rooms/RoomClient.h"

namespace Platform::Rooms {

RoomSystem::RoomSystem(std::shared_ptr<RoomClient> client) : _client(std::move(client)) {
    // BeginFrame dereferences the client, so it must not be null.
    BUMPER_ASSERT(_client, "RoomSystem needs a room client");
}

void RoomSystem::BeginFrame(Engine&) {
    _client->Service();
}

}  // namespace Platform::Rooms
