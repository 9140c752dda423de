#pragma once

#include <string>

#include "game/util/RoomClientAccess.h"
#include "platform/rooms/RoomClient.h"
#include "platform/rooms/RoomPlayer.h"
#include "protocol/rooms/Value.h"

namespace CoreEngine::Scripts::Utils {

/// A room player's custom properties, on the room client that RoomClientAccess holds.
class PlayerCustomPropertiesUtils {
public:
    /// Sets one entry of `player`'s table (this client's own, or any when it is the master
    /// client). False outside a room or when not allowed.
    static bool SetValue(const Platform::Rooms::RoomPlayer& player, const std::string& key,
                         const Protocol::Rooms::Value& value) {
        auto client = RoomClientAccess::Get();
        return client && client->InRoom() &&
               client->SetPlayerProperties(player.ActorNumber, {{key, value}});
    }

    /// The stored value as T; `defaultValue` when `player` is null, outside a room, when the
    /// key is absent, or when the stored value has another type. Reads the record given, so a
    /// player who just left still answers with what it held.
    template <typename T>
    static T GetValue(const Platform::Rooms::RoomPlayer* player, const std::string& key,
                      T defaultValue) {
        auto client = RoomClientAccess::Get();
        if (!player || !client || !client->InRoom())
            return defaultValue;
        const auto found = player->CustomProperties.find(key);
        return found == player->CustomProperties.end() ? defaultValue
                                                       : found->second.GetOr<T>(defaultValue);
    }
};

}  // namespace CoreEngine::Scripts::Utils
