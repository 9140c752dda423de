#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace TestSupport {

/// A program started from an argument list (no shell, no PATH search), with one of its output
/// streams coming back through a pipe. When it still runs at the end, it is killed and reaped.
class ChildProcess {
public:
    enum class Stream { Stdout, Stderr };
    /// Where the stream that is not piped goes.
    enum class Other { Inherit, DevNull, SamePipe };

    struct Options {
        Stream Piped = Stream::Stdout;
        Other Rest = Other::Inherit;
        std::vector<std::string> SetEnv;    // "NAME=value", on top of this process's own
        std::vector<std::string> UnsetEnv;  // names of this process's own left out
        std::filesystem::path WorkingDir;   // empty: this process's

        Options& Pipe(Stream piped, Other rest) {
            Piped = piped;
            Rest = rest;
            return *this;
        }
        Options& Set(std::string nameValue) {
            SetEnv.push_back(std::move(nameValue));
            return *this;
        }
        Options& Unset(std::string name) {
            UnsetEnv.push_back(std::move(name));
            return *this;
        }
        Options& In(std::filesystem::path folder) {
            WorkingDir = std::move(folder);
            return *this;
        }
    };

    explicit ChildProcess(std::vector<std::string> args) : ChildProcess(std::move(args), {}) {}
    ChildProcess(std::vector<std::string> args, const Options& options) {
        int pipeFds[2];
        // Close-on-exec, so that other children started meanwhile do not hold this pipe open.
        if (args.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        const int piped = options.Piped == Stream::Stdout ? STDOUT_FILENO : STDERR_FILENO;
        const int other = piped == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], piped);
        if (options.Rest == Other::SamePipe)
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], other);
        else if (options.Rest == Other::DevNull)
            posix_spawn_file_actions_addopen(&actions, other, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        if (!options.WorkingDir.empty())
            posix_spawn_file_actions_addchdir_np(&actions, options.WorkingDir.c_str());

        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = options.SetEnv;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view line(*entry);
            const std::string_view name = line.substr(0, line.find('='));
            bool dropped = false;
            for (const auto& unset : options.UnsetEnv)
                dropped = dropped || name == unset;
            if (!dropped)
                env.emplace_back(line);
        }
        std::vector<char*> envp;
        for (auto& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        _out = ::fdopen(pipeFds[0], "r");
        // Unbuffered, so that polling the descriptor sees every byte not yet read from it.
        if (_out)
            std::setvbuf(_out, nullptr, _IONBF, 0);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (_pid > 0)
            Kill();
        if (_drain.joinable())
            _drain.join();
        if (_out)
            std::fclose(_out);
    }

    /// -1 when it could not be started; also -1 once it has been waited for.
    pid_t Pid() const { return _pid; }
    /// The read end of the piped stream; null when there is none. Reading from it directly
    /// passes over what ReadLine has already taken in.
    FILE* Out() const { return _out; }

    /// The next line with its '\n' (the last one may lack it); empty at the end of the stream or
    /// when none came within `seconds` (negative: no deadline). A late line's start is kept
    /// for the next call.
    std::string ReadLine(double seconds = -1) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (auto end = _buffer.find('\n'); end != std::string::npos) {
                std::string line = _buffer.substr(0, end + 1);
                _buffer.erase(0, end + 1);
                return line;
            }
            int waitMs = -1;
            if (seconds >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count();
                if (left <= 0)
                    return {};
                waitMs = static_cast<int>(left);
            }
            const int got = ReadSome(waitMs);
            if (got < 0)
                return {};
            if (got == 0)
                return std::exchange(_buffer, {});  // the end: what is left, if anything
        }
    }

    /// Everything up to the end of the stream.
    std::string ReadAll() {
        while (ReadSome(-1) > 0) {
        }
        return std::exchange(_buffer, {});
    }

    /// Reads and drops the stream on a thread of its own from here on, so that the program
    /// never blocks on a full pipe while the test is busy elsewhere. Nothing else may read it.
    void KeepDrained() {
        if (!_out || _drain.joinable())
            return;
        _drain = std::thread([out = _out] {
            char sink[1024];
            while (std::fgets(sink, sizeof sink, out)) {
            }
        });
    }

    /// The exit code once it ends by itself within `seconds` (negative: no deadline), 128 when
    /// a signal ended it; -1 when it was late and has been killed. Meanwhile its output is
    /// taken in for ReadLine.
    int Wait(double seconds) {
        if (_pid <= 0)
            return -1;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            if (seconds >= 0 && std::chrono::steady_clock::now() > deadline) {
                Kill();
                return -1;
            }
            // Drained, so that it never blocks on a full pipe; poll's wait paces the loop.
            if (_drain.joinable() || !_out || ReadSome(5) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void Signal(int signal) const {
        if (_pid > 0)
            ::kill(_pid, signal);
    }
    /// SIGKILL, then reaps it.
    void Kill() {
        if (_pid <= 0)
            return;
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

private:
    /// Takes in what the pipe holds within `waitMs` (negative: no deadline): the count read,
    /// 0 at the end of the stream, -1 when nothing came.
    int ReadSome(int waitMs) {
        if (!_out)
            return 0;
        pollfd ready{::fileno(_out), POLLIN, 0};
        if (::poll(&ready, 1, waitMs) <= 0)
            return -1;
        char chunk[512];
        const ssize_t got = ::read(::fileno(_out), chunk, sizeof chunk);
        if (got <= 0)
            return 0;
        _buffer.append(chunk, static_cast<std::size_t>(got));
        return static_cast<int>(got);
    }

    pid_t _pid = -1;
    FILE* _out = nullptr;
    std::string _buffer;
    std::thread _drain;
};

}  // namespace TestSupport
