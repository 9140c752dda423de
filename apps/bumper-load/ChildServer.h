#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace BumperLoad {

/// A server process started for a run.
struct ChildServer {
    pid_t Pid = 0;
    std::string Address;
};

/// A CPU list as taskset takes it ("0", "0-3", "1,4-5"); nothing when it is not one.
std::optional<std::vector<int>> ParseCpuList(const std::string& text);
/// The folder of this program, where the servers it starts are.
std::string SelfDirectory();
/// Starts a server process (optionally pinned, like taskset) and reads the address it prints
/// after "listening on "; nothing when it cannot start or ends before saying it.
std::optional<ChildServer> StartServer(const std::vector<std::string>& args,
                                       const std::optional<std::vector<int>>& cpus);
void StopServer(const ChildServer& child);

}  // namespace BumperLoad
