/*
 * Keeps a fixed set of child processes running and starts them again when they end or when the
 * player's bucket changes. AfterUpdate does the periodic work: it reaps ended children, tries to
 * mark accounts, reads the current bucket and spawns the bots that are due. All parts share one
 * convention: a bot's Pid is positive only while its child has not been reaped, and EndedAt is the
 * moment from which the restart delay counts. Stopping the bots blocks the calling thread, for up
 * to about GraceSeconds when a child is slow to end.
 */
#include "apps/bumper/BotFleet.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/Log.h"
#include "game/cloud/GuestAccountManager.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/rooms/PhotonConnectToGame.h"
#include "platform/core/DataPaths.h"
#include "platform/di/DiContainer.h"
#include "platform/prefs/Preferences.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Turns a status from waitpid into words for the log: a child that returned 1 gives "exit code 1",
// one ended by a signal gives that signal's description.
std::string Describe(int status) {
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("signal ") + ::strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace

BotFleet::BotFleet(Def def, std::weak_ptr<Platform::DiContainer> root)
    : _def(std::move(def)), _root(std::move(root)) {
    // Numbered from 1: profile "main" with Count 2 gives "main-bot1" and "main-bot2". An EndedAt
    // at the clock's epoch lets the restart delay count as over, so the first start does not wait
    // for it.
    for (int i = 1; i <= _def.Count; ++i)
        _bots.push_back({_def.Profile + "-bot" + std::to_string(i), -1, {}, {}, false});
}

BotFleet::~BotFleet() {
    StopAll();
}

std::optional<int> BotFleet::StarterBucket() {
    using CoreEngine::Scripts::Configs::DataHolder;
    using CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;
    auto root = _root.lock();
    if (!root)
        return std::nullopt;
    // Both exist only once the login's loading steps have bound them.
    auto data = root->TryResolve<DataHolder>();
    auto state = root->TryResolve<PlayerGamestate>();
    if (!data || !state)
        return std::nullopt;
    return CoreEngine::Scripts::Modules::Game::PhotonConnectToGame::LevelBucket(*data, *state);
}

// _bucket must hold a value, because it is dereferenced for the arguments and the log; AfterUpdate
// sets it before calling.
void BotFleet::Spawn(Bot& bot) {
    auto folder = Platform::DataPaths::ProfileFolder(bot.Profile, _def.DataDir.string());
    if (!folder) {
        Platform::Log::Error("BotFleet: " + folder.ErrorText());
        // A failed start counts as an end, so the next try comes after RestartSeconds and not at
        // the next check.
        bot.EndedAt = Clock::now();
        return;
    }
    const std::filesystem::path log = folder.Value() / "bot.log";
    // Done once per bot, as CustomId is kept across restarts. Without MarkBot it stays empty, and
    // AfterUpdate then has nothing to mark.
    if (_def.MarkBot && bot.CustomId.empty()) {
        // The bot is not running: its identity is made here, where its account can be found.
        auto preferences = std::make_shared<Platform::Preferences>(folder.Value());
        // A separate container that holds the bot's Preferences makes the account manager work on
        // the bot's folder and not on this player's.
        auto container = Platform::DiContainer::CreateRoot();
        container->Bind<Platform::Preferences>().FromInstance(preferences);
        CoreEngine::Scripts::Modules::GuestAccount::GuestAccountManager identity;
        identity.Inject(*container);
        bot.CustomId = identity.GuestAccountId();
    }
    // The arguments reach the program without a shell in between, so paths with spaces need no
    // quoting.
    std::vector<std::string> args{_def.Program.string(),
                                  "--headless",
                                  "--bot",
                                  "--data-dir",
                                  _def.DataDir.string(),
                                  "--profile",
                                  bot.Profile,
                                  "--rooms",
                                  _def.Rooms,
                                  "--backend",
                                  _def.Backend,
                                  "--room-bucket",
                                  std::to_string(*_bucket),
                                  "--parent",
                                  std::to_string(::getpid())};
    if (_def.MarkBot)
        args.push_back("--marked-bot");
    // These pointers lead into the strings of args, which must therefore stay unchanged until
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The inherited BUMPER_ASSETS is left out, so the child sees exactly one value. The 14
    // characters compared include the "=", so a longer name that merely starts the same way is
    // kept.
    std::vector<std::string> env{"BUMPER_ASSETS=" + _def.Assets.string()};
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "BUMPER_ASSETS=", 14) != 0)
            env.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // O_TRUNC starts the log afresh with each start of the bot. The actions run in the order
    // added, so stdout must be opened before stderr is made a copy of it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The servers' sockets and files of this process stay with it.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    // posix_spawn returns the error number itself and does not report through errno, hence
    // strerror(failed) below. It does not search PATH, so Program must be a usable path.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        Platform::Log::Error("BotFleet: cannot start " + _def.Program.string() + ": " +
                             std::strerror(failed));
        bot.EndedAt = Clock::now();
        return;
    }
    bot.Pid = pid;
    Platform::Log::Info("BotFleet: started " + bot.Profile + " (pid " + std::to_string(pid) +
                        ") in bucket " + std::to_string(*_bucket) + ", log " + log.string());
}

// Signals all the bots first and then waits against one shared deadline, so three slow bots cost
// about 3 s together and not 3 s each.
void BotFleet::StopAll() {
    for (Bot& bot : _bots)
        if (bot.Pid > 0)
            ::kill(bot.Pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::duration<double>(GraceSeconds);
    for (Bot& bot : _bots) {
        if (bot.Pid <= 0)
            continue;
        int status = 0;
        pid_t done = 0;
        // waitpid gives 0 while the child still runs. Its pid (reaped) or -1 (an error) ends the
        // wait.
        while ((done = ::waitpid(bot.Pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // SIGKILL cannot be caught or ignored, so the blocking waitpid after it collects the child
        // and no zombie stays behind.
        if (done == 0) {
            Platform::Log::Warning("BotFleet: " + bot.Profile + " did not stop in time; killed");
            ::kill(bot.Pid, SIGKILL);
            ::waitpid(bot.Pid, &status, 0);
        }
        // Once reaped, the number may be given to an unrelated process; -1 keeps a later StopAll,
        // such as the destructor's, from signalling that one.
        bot.Pid = -1;
    }
}

void BotFleet::AfterUpdate(Platform::Engine&) {
    const auto now = Clock::now();
    if (now < _nextCheck)
        return;
    // At most four rounds a second, which also limits how often MarkBot is asked about a bot that
    // has no account yet.
    _nextCheck = now + std::chrono::milliseconds(250);

    for (Bot& bot : _bots) {
        int status = 0;
        if (bot.Pid > 0 && ::waitpid(bot.Pid, &status, WNOHANG) == bot.Pid) {
            Platform::Log::Warning("BotFleet: " + bot.Profile + " ended (" + Describe(status) +
                                   "); starting it again in " +
                                   std::to_string(static_cast<int>(RestartSeconds)) + " s");
            bot.Pid = -1;
            bot.EndedAt = now;
        }
    }
    for (Bot& bot : _bots) {
        // Asked again in each round until it returns true. Marked is not reset when the bot
        // restarts, because the identity stays the same.
        if (bot.Pid > 0 && !bot.Marked && !bot.CustomId.empty() && _def.MarkBot(bot.CustomId)) {
            bot.Marked = true;
            Platform::Log::Info("BotFleet: " + bot.Profile +
                                "'s account is marked as a bot's: it stays off the leaderboard");
        }
    }
    // Read only after the reaping above, so ended children are collected even while the bucket is
    // unknown.
    const std::optional<int> bucket = StarterBucket();
    if (!bucket)
        return;
    if (_bucket && *_bucket != *bucket) {
        Platform::Log::Info("BotFleet: the player's bucket is now " + std::to_string(*bucket) +
                            "; the bots follow");
        // Returns only when the old processes are gone. Clearing EndedAt then lifts the restart
        // delay, so the loop below starts all the bots in the new bucket during this same call.
        StopAll();
        for (Bot& bot : _bots)
            bot.EndedAt = {};
    }
    _bucket = bucket;
    // Serves the first start, the restart after an end and the change of bucket alike. A bot that
    // ended 4 s ago is passed over, one that ended 5 s ago is started.
    for (Bot& bot : _bots)
        if (bot.Pid <= 0 && now - bot.EndedAt >= std::chrono::duration<double>(RestartSeconds))
            Spawn(bot);
}
