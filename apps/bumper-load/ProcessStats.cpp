// What a run measures of a process: CPU, memory and socket drops from /proc.
#include "apps/bumper-load/ProcessStats.h"

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace BumperLoad {

// Reads a process's figures from text files under /proc, and the calling thread's CPU time from
// its clock. SampleProcess and SocketDrops open the files anew on each call and keep no state, so
// a caller that wants usage over a stretch takes two samples and subtracts. A pid of 0 or less
// gives an empty sample or no drop count.
ProcessSample SampleProcess(int pid) {
    ProcessSample sample;
    if (pid <= 0)
        return sample;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in brackets may itself hold spaces or brackets, so fields are counted from the last
    // one.
    const auto close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::vector<std::string> values;
        for (std::string value; fields >> value;)
            values.push_back(value);
        // after the name: state is field 3, utime 14 and stime 15 (1-based over the whole line)
        if (values.size() > 12) {
            const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
            // values[0] is field 3, so field 14 is values[11]. With 100 ticks a second, 250 user
            // and 50 system ticks make 3 seconds.
            sample.CpuSeconds = (std::stod(values[11]) + std::stod(values[12])) / ticks;
        }
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            sample.RssMb = std::stod(line.substr(6)) / 1024;
        if (line.rfind("VmHWM:", 0) == 0)
            sample.PeakRssMb = std::stod(line.substr(6)) / 1024;
    }
    return sample;
}

// The kernel's UDP tables list sockets by inode and not by process, so the process's inodes are
// gathered first and then matched.
std::optional<std::uint64_t> SocketDrops(int pid) {
    if (pid <= 0)
        return std::nullopt;
    std::unordered_set<std::string> inodes;
    std::error_code error;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    // An unreadable folder gives nothing, so it is not mistaken for zero drops.
    if (error && inodes.empty())
        return std::nullopt;
    std::uint64_t drops = 0;
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::vector<std::string> values;
            for (std::string value; fields >> value;)
                values.push_back(value);
            // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ref pointer drops
            if (values.size() >= 13 && inodes.contains(values[9]))
                drops += std::stoull(values[12]);
        }
    }
    return drops;
}

// Covers only the thread that calls it, so both readings of a difference have to come from the
// same thread.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

}  // namespace BumperLoad
