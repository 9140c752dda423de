#pragma once

#include <string>
#include <vector>

namespace Platform::Rooms {

/// Where the room service is and how the connection behaves.
struct RoomClientSettings {
    std::string Address = "127.0.0.1:5055";  // HOST:PORT of the matchmaking endpoint
    double ConnectTimeout = 5;  // seconds for each step of connecting and joining to be answered
    double BackgroundTimeout = 60;  // seconds without Service() before the client disconnects
};

/// How a room is made when JoinOrCreateRoom has to create it.
struct RoomOptions {
    int MaxPlayers = 0;  // 1 to 255; 0: no limit but the service's 255
    bool IsOpen = true;  // a closed room refuses joiners
};

/// Who gets a raised event and how.
struct RaiseEventOptions {
    bool Reliable = true;           // false: unreliable and sequenced, may be lost
    std::vector<int> TargetActors;  // empty: every other player; else exactly these actors
};

}  // namespace Platform::Rooms
