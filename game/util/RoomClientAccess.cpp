/*
 * Keeps one process-wide weak reference to the room client and hands out a strong one per call.
 */
#include "game/util/RoomClientAccess.h"

#include "platform/rooms/RoomClient.h"

namespace CoreEngine::Scripts::Utils {

std::weak_ptr<Platform::Rooms::RoomClient> RoomClientAccess::_client;

void RoomClientAccess::Set(const std::shared_ptr<Platform::Rooms::RoomClient>& client) {
    _client = client;
}

std::shared_ptr<Platform::Rooms::RoomClient> RoomClientAccess::Get() {
    return _client.lock();
}

// The initializers save the old reference before the body replaces it, so nested scopes must end
// in reverse order.
RoomClientAccess::Scope::Scope(const std::shared_ptr<Platform::Rooms::RoomClient>& client)
    : _held(client), _previous(_client) {
    _client = client;
}

RoomClientAccess::Scope::~Scope() {
    _client = _previous;
}

}  // namespace CoreEngine::Scripts::Utils
