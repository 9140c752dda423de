#pragma once

#include <pthread.h>

#include <span>
#include <vector>

namespace Services::Rooms {

/// The CPUs this process may run on (its affinity mask, as taskset sets it), in ascending order.
std::vector<int> ProcessCpus();
/// Restricts the thread to `cpus`; false when the system refuses.
bool PinThread(pthread_t thread, std::span<const int> cpus);

/// Where each thread of a room server runs when its workers are pinned: worker i alone on
/// `Workers[i]`, the endpoint on `Rest` (the CPUs no worker has, or all of them when the workers
/// take every one).
struct CpuLayout {
    std::vector<std::vector<int>> Workers;
    std::vector<int> Rest;
};
CpuLayout LayOutCpus(std::span<const int> cpus, int workers);

}  // namespace Services::Rooms
