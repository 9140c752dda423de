// Starting the server under test, when bumper-load starts it itself.
#include "apps/bumper-load/ChildServer.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "apps/bumper-load/RangeList.h"
#include "base/ThreadName.h"

namespace BumperLoad {

// Runs a server as a child process for a load run. StartServer forks it with stdout on a pipe and
// waits for the line that gives its address. It then hands the pipe to a detached thread and
// returns pid and address, which StopServer later needs to end and reap the child. A CPU list from
// ParseCpuList can pin the child.
std::optional<std::vector<int>> ParseCpuList(const std::string& text) {
    return ParseRangeList(text, 0, 1023);
}

std::string SelfDirectory() {
    char path[4096];
    // readlink writes no terminating zero, so one byte of the buffer is kept for it.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    path[length] = 0;
    std::string text(path);
    return text.substr(0, text.rfind('/'));
}

std::optional<ChildServer> StartServer(const std::vector<std::string>& args,
                                       const std::optional<std::vector<int>>& cpus) {
    int output[2];
    if (pipe(output) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        // Pinning happens before execv because the CPU mask survives it, so the server has it from
        // its first instruction.
        if (cpus) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int cpu : *cpus)
                CPU_SET(cpu, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        std::vector<char*> argv;
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies gives fgets an end of file instead of
    // an endless wait.
    close(output[1]);
    FILE* stream = fdopen(output[0], "r");
    char line[512];
    std::optional<ChildServer> child;
    while (stream && std::fgets(line, sizeof line, stream)) {
        const std::string text(line);
        const std::string marker = "listening on ";
        if (text.rfind(marker, 0) == 0) {
            std::string address = text.substr(marker.size());
            while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
                address.pop_back();
            child = ChildServer{pid, address};
            break;
        }
    }
    if (!child) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (stream)
            fclose(stream);
        return std::nullopt;
    }
    // Keep reading its stdout in the background so it never blocks on a full pipe.
    std::thread([stream] {
        Base::SetThreadName("load-child-out");
        char sink[512];
        while (std::fgets(sink, sizeof sink, stream)) {
        }
        fclose(stream);
    }).detach();
    return child;
}

void StopServer(const ChildServer& child) {
    kill(child.Pid, SIGTERM);
    waitpid(child.Pid, nullptr, 0);
}

}  // namespace BumperLoad
