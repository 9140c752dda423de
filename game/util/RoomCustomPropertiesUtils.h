#pragma once

#include <string>

#include "game/util/RoomClientAccess.h"
#include "platform/rooms/RoomClient.h"
#include "protocol/rooms/Value.h"

namespace CoreEngine::Scripts::Utils {

/// The current room's custom properties, on the room client that RoomClientAccess holds.
class RoomCustomPropertiesUtils {
public:
    /// Sets one entry; the room stores it and passes it to every client, late joiners too.
    /// False outside a room.
    static bool SetValue(const std::string& key, const Protocol::Rooms::Value& value) {
        auto client = RoomClientAccess::Get();
        return client && client->InRoom() && client->SetRoomProperties({{key, value}});
    }

    /// The stored value as T (std::int32_t or std::string); `defaultValue` outside a room, when
    /// the key is absent, or when the stored value has another type.
    template <typename T>
    static T GetValue(const std::string& key, T defaultValue) {
        auto client = RoomClientAccess::Get();
        if (!client || !client->InRoom())
            return defaultValue;
        const auto& properties = client->RoomProperties();
        const auto found = properties.find(key);
        return found == properties.end() ? defaultValue : found->second.GetOr<T>(defaultValue);
    }
};

}  // namespace CoreEngine::Scripts::Utils
