/*
 * Reads the CPUs the process may use, shares them out between the workers and the rest, and
 * applies such a share to a thread.
 */
#include "services/rooms/CpuPinning.h"

#include <sched.h>

namespace Services::Rooms {

std::vector<int> ProcessCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    }
    return cpus;
}

bool PinThread(pthread_t thread, std::span<const int> cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus) {
        // Entries outside the range of cpu_set_t are passed over, and the others still count.
        if (cpu >= 0 && cpu < CPU_SETSIZE)
            CPU_SET(cpu, &set);
    }
    // A list without one usable CPU returns false before the thread's affinity is touched.
    return CPU_COUNT(&set) > 0 && pthread_setaffinity_np(thread, sizeof set, &set) == 0;
}

CpuLayout LayOutCpus(std::span<const int> cpus, int workers) {
    CpuLayout layout;
    if (cpus.empty() || workers < 1)
        return layout;
    const auto count = static_cast<int>(cpus.size());
    // More workers than CPUs share them round the set, so that none is left unpinned.
    for (int i = 0; i < workers; ++i)
        layout.Workers.push_back({cpus[static_cast<std::size_t>(i % count)]});
    // With CPUs 0 to 3, two workers leave 2 and 3 as Rest; four workers leave none over, so Rest
    // is all four.
    if (workers < count)
        layout.Rest.assign(cpus.begin() + workers, cpus.end());
    else
        layout.Rest.assign(cpus.begin(), cpus.end());
    return layout;
}

}  // namespace Services::Rooms
