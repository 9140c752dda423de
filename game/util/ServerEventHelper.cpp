/*
 * Packs an event stream's values into one protocol value and raises it through the client
 * currently in RoomClientAccess; the overloads differ only in their options.
 */
#include "game/util/ServerEventHelper.h"

#include "game/util/RoomClientAccess.h"
#include "platform/rooms/RoomClient.h"

namespace CoreEngine::Scripts::Utils {

namespace {

bool Raise(std::uint8_t code, const EventStream& stream,
           const Platform::Rooms::RaiseEventOptions& options) {
    // The strong pointer keeps the client alive during the call, and a missing client yields
    // false.
    auto client = RoomClientAccess::Get();
    return client && client->RaiseEvent(code, Protocol::Rooms::Value(stream.Values()), options);
}

}  // namespace

bool ServerEventHelper::SendEvent(std::uint8_t evenCode, const EventStream& stream) {
    return Raise(evenCode, stream, {});
}

bool ServerEventHelper::SendEvent(std::uint8_t evenCode, const EventStream& stream, int actorId) {
    Platform::Rooms::RaiseEventOptions options;
    options.TargetActors = {actorId};
    return Raise(evenCode, stream, options);
}

}  // namespace CoreEngine::Scripts::Utils
