#pragma once

#include <cstdint>
#include <optional>

namespace BumperLoad {

/// CPU and memory of a process; -1 where it could not be read.
struct ProcessSample {
    double CpuSeconds = -1;
    double RssMb = -1;
    double PeakRssMb = -1;
};

/// Reads /proc for `pid`; a sample of -1s for a pid of 0 or less.
ProcessSample SampleProcess(int pid);
/// Datagrams the kernel dropped at a process's UDP sockets (full receive buffer), summed from
/// the drops column of /proc/net/udp and udp6 over the socket inodes the process holds.
std::optional<std::uint64_t> SocketDrops(int pid);
/// CPU time of the calling thread.
double ThreadCpuSeconds();

}  // namespace BumperLoad
