/*
 * Runs a reachability probe against a real loopback socket and checks that its answer follows
 * whether the port accepts connections. A listener takes a free port, the probe is started on that
 * port's URL, and the test then closes and reopens the port while polling the probe's answer. A
 * second test checks which URLs Start accepts, with no listener involved.
 */
#include "platform/backend/ReachabilityProbe.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace Platform::Backend {
namespace {

/// A listening socket on 127.0.0.1 (port 0: an ephemeral one).
struct Listener {
    explicit Listener(int wanted = 0) : port(wanted) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        // Lets the second listener bind the port that the first one has just given up.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, 8);
        // With port 0 the kernel picks the port, so the real number is read back here.
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() {
        if (fd >= 0)
            close(fd);
    }
    int fd = -1;
    int port = 0;
};

// Tests the condition before the clock, so one that already holds passes at once; otherwise it
// gives up after about 10 seconds.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

TEST(ReachabilityProbe, FollowsWhetherTheAddressAcceptsConnections) {
    auto listener = std::make_unique<Listener>();
    const int port = listener->port;
    auto probe = ReachabilityProbe::Start("http://127.0.0.1:" + std::to_string(port), 0.01);
    ASSERT_TRUE(probe);
    ASSERT_TRUE(WaitFor([&] { return probe.Value()->Checks() >= 1; }));
    EXPECT_EQ(probe.Value()->Reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);

    listener.reset();
    EXPECT_TRUE(WaitFor(
        [&] { return probe.Value()->Reachability() == NetworkReachability::NotReachable; }));
    Listener again(port);
    EXPECT_TRUE(WaitFor([&] {
        return probe.Value()->Reachability() == NetworkReachability::ReachableViaLocalAreaNetwork;
    }));
}

TEST(ReachabilityProbe, RefusesAUrlWithoutHostOrPort) {
    // 70000 is above 65535, the highest TCP port.
    for (const char* url : {"", "http://", "http://host:notaport", "http://host:70000"})
        EXPECT_FALSE(ReachabilityProbe::Start(url)) << url;
    // A missing port is accepted, unlike a malformed one.
    EXPECT_TRUE(ReachabilityProbe::Start("http://localhost"));
    EXPECT_TRUE(ReachabilityProbe::Start("http://[::1]:8080/path"));
}

}  // namespace Platform::Backend
