#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace Platform {
class DiContainer;
}

/// `bumper --bots N`: N `bumper --headless --bot` processes against this client's own servers,
/// each with its own profile "<profile>-bot<i>" under the same data folder and its log in
/// "bot.log" there. They start once this player's level bucket is known (after the login) and
/// look for their race in that bucket; when the bucket changes they are started again in the
/// new one. A bot that ends by itself is started again after RestartSeconds. They are stopped
/// with this object (SIGTERM, SIGKILL after GraceSeconds, reaped), and end by themselves when
/// this process dies (`--parent`). With MarkBot (this process runs the backend) each bot's
/// account is marked as a bot's once it has logged in, and the bot reports its wins.
class BotFleet final : public Platform::EngineSystem {
public:
    static constexpr double GraceSeconds = 3.0;
    static constexpr double RestartSeconds = 5.0;

    struct Def {
        int Count = 3;
        std::filesystem::path Program;  // this program
        std::filesystem::path DataDir;  // the root of the profiles
        std::string Profile;            // the starter's; the bots' are named after it
        std::filesystem::path Assets;
        std::string Rooms;    // HOST:PORT
        std::string Backend;  // http://HOST:PORT
        /// Marks the account of a guest identity as a bot's on the backend; false while it
        /// has no account yet. Empty when the backend runs elsewhere: the bots are not marked
        /// and do not report their wins.
        std::function<bool(const std::string& customId)> MarkBot;
    };

    BotFleet(Def def, std::weak_ptr<Platform::DiContainer> root);
    ~BotFleet() override;
    BotFleet(const BotFleet&) = delete;
    BotFleet& operator=(const BotFleet&) = delete;

    void AfterUpdate(Platform::Engine& engine) override;

private:
    struct Bot {
        std::string Profile;
        pid_t Pid = -1;
        std::chrono::steady_clock::time_point EndedAt;
        std::string CustomId;  // its guest identity, made here before its first start
        bool Marked = false;
    };

    std::optional<int> StarterBucket();
    void Spawn(Bot& bot);
    void StopAll();

    Def _def;
    std::weak_ptr<Platform::DiContainer> _root;
    std::vector<Bot> _bots;
    std::optional<int> _bucket;  // the bucket the bots were started in
    std::chrono::steady_clock::time_point _nextCheck;
};
