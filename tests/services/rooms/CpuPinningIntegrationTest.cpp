// Worker threads kept to their own CPUs when the server is told to pin them.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Log.h"
#include "services/rooms/CpuPinning.h"
#include "services/rooms/RoomServer.h"

namespace {

using Services::Rooms::LayOutCpus;

TEST(CpuLayout, WorkersGetOneCpuEachAndTheEndpointTheRest) {
    struct Case {
        std::vector<int> Cpus;
        int Workers;
        std::vector<std::vector<int>> WorkerCpus;
        std::vector<int> Rest;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 4, {{1}, {2}, {3}, {4}}, {1, 2, 3, 4}},  // no CPU left: the endpoint floats
        {{1, 2, 3, 4, 5}, 4, {{1}, {2}, {3}, {4}}, {5}},
        {{0, 7}, 3, {{0}, {7}, {0}}, {0, 7}},  // more workers than CPUs share them round the set
        {{}, 2, {}, {}},
    };
    for (const Case& c : cases) {
        const auto layout = LayOutCpus(c.Cpus, c.Workers);
        EXPECT_EQ(layout.Workers, c.WorkerCpus) << c.Cpus.size() << " CPUs, " << c.Workers;
        EXPECT_EQ(layout.Rest, c.Rest) << c.Cpus.size() << " CPUs, " << c.Workers;
    }
}

// The CPUs a thread of this process may run on, by the thread's name.
std::vector<std::vector<int>> CpusOfThreadsNamed(const std::string& name) {
    std::vector<std::vector<int>> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm != name)
            continue;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(std::stoi(task.path().filename()), sizeof set, &set) != 0)
            continue;
        std::vector<int> cpus;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set))
                cpus.push_back(cpu);
        }
        found.push_back(cpus);
    }
    return found;
}

TEST(CpuPinning, EachWorkerRunsOnItsOwnCpuOfTheProcess) {
    const std::vector<int> cpus = Services::Rooms::ProcessCpus();
    ASSERT_FALSE(cpus.empty());
    Base::Log::SetStderr(false);
    Services::Rooms::RoomServerConfig config;
    config.Workers = 2;
    config.PinWorkers = true;
    Services::Rooms::RoomServer server(config);
    ASSERT_TRUE(server.Start().Ok());
    // Names are set by each thread as it starts: wait for both, boundedly.
    std::vector<std::vector<int>> workers;
    for (int tries = 0; tries < 100000 && workers.size() < 2; ++tries) {
        workers = CpusOfThreadsNamed("rooms-worker");
        sched_yield();
    }
    server.Stop();
    Base::Log::SetStderr(true);
    ASSERT_EQ(workers.size(), 2u);
    std::vector<int> pinned;
    for (const auto& worker : workers) {
        ASSERT_EQ(worker.size(), 1u);
        pinned.push_back(worker[0]);
    }
    std::sort(pinned.begin(), pinned.end());
    const auto expected = LayOutCpus(cpus, 2).Workers;
    std::vector<int> wanted{expected[0][0], expected[1][0]};
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(pinned, wanted);
}

}  // namespace
