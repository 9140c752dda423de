#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace CoreEngine::Scripts::Modules::Cloud {

/// One player's place on a leaderboard.
struct LeaderboardEntry {
    int Position = 0;         // 1 for the best
    std::string PlayerId;     // the backend's id of the player
    std::string DisplayName;  // empty for a player who never set one
    std::int64_t Value = 0;
    bool IsLocalPlayer = false;  // the player logged in on this device
};

/// What players see of each other: display names and leaderboards. Each call returns at once
/// and exactly one of its callbacks runs later, on the main thread. Failures reach only the
/// error callback: they never start a reconnection.
class ISocialStorage {
public:
    using Callback = std::function<void()>;
    using OnLeaderboard = std::function<void(const std::vector<LeaderboardEntry>&)>;

    virtual ~ISocialStorage() = default;
    /// Sets the name other players see beside this player's scores.
    virtual void SetDisplayName(const std::string& name, Callback onSuccess, Callback onError) = 0;
    /// The `count` best players of a statistic, best first.
    virtual void GetLeaderboard(const std::string& statistic, int count, OnLeaderboard onResult,
                                Callback onError) = 0;
};

}  // namespace CoreEngine::Scripts::Modules::Cloud
