/*
 * Turns a URL into a host and port, then keeps trying to open a TCP connection there from a thread
 * of its own until the object is destroyed. Start validates before it constructs, so a bad URL
 * starts no thread. Run publishes each result of Connects through atomics, which readers load
 * without the mutex. The mutex and condition variable serve _stop alone, letting the destructor
 * cut short the pause between checks and join.
 */
#include "platform/backend/ReachabilityProbe.h"
#include "base/ThreadName.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace Platform::Backend {

Result<std::shared_ptr<ReachabilityProbe>> ReachabilityProbe::Start(const std::string& url,
                                                                    double intervalSeconds,
                                                                    double connectTimeoutSeconds) {
    std::string rest = url;
    if (const auto scheme = rest.find("://"); scheme != std::string::npos)
        rest = rest.substr(scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    std::string host = rest;
    int port = 80;
    // A bare "[::1]" ends in ']', so its last colon belongs to the address and port 80 stays;
    // "[::1]:8080" splits at the last colon.
    if (const auto colon = rest.rfind(':'); colon != std::string::npos && rest.back() != ']') {
        host = rest.substr(0, colon);
        try {
            std::size_t used = 0;
            port = std::stoi(rest.substr(colon + 1), &used);
            // stoi stops at the first non-digit: "80x" gives 80 with one character used out of
            // three, and is rejected.
            if (used != rest.size() - colon - 1)
                port = -1;
        } catch (const std::exception&) {
            port = -1;
        }
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty() || port <= 0 || port > 65535)
        return Error{"no HOST:PORT in '" + url + "'"};
    return std::shared_ptr<ReachabilityProbe>(
        new ReachabilityProbe(std::move(host), port, intervalSeconds, connectTimeoutSeconds));
}

ReachabilityProbe::ReachabilityProbe(std::string host, int port, double interval, double timeout)
    : _host(std::move(host)), _port(port), _interval(interval), _timeout(timeout) {
    _thread = std::thread([this] {
        SetThreadName("bumper-reach");
        Run();
    });
}

ReachabilityProbe::~ReachabilityProbe() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

void ReachabilityProbe::Run() {
    std::unique_lock lock(_mutex);
    while (!_stop) {
        // The connect attempt runs unlocked so the destructor can set _stop meanwhile; its join
        // still waits for that attempt to end.
        lock.unlock();
        _reachable = Connects();
        ++_checks;
        lock.lock();
        // The predicate also catches a stop set during the check, whose notification came before
        // this wait began.
        _wake.wait_for(lock, std::chrono::duration<double>(_interval), [this] { return _stop; });
    }
}

bool ReachabilityProbe::Connects() const {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(_host.c_str(), std::to_string(_port).c_str(), &hints, &found) != 0)
        return false;
    bool connected = false;
    for (addrinfo* address = found; address && !connected; address = address->ai_next) {
        const int fd =
            socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0)
            continue;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        int result = connect(fd, address->ai_addr, address->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            // The timeout applies to each address in turn: two silent addresses at 1.0 s take
            // about two seconds. When it runs out, result keeps connect's -1.
            if (poll(&wait, 1, static_cast<int>(_timeout * 1000)) == 1) {
                int error = 0;
                socklen_t length = sizeof error;
                // Writable means only that the attempt has ended; a refused connection gets here
                // too, and SO_ERROR tells the two apart.
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                result = error == 0 ? 0 : -1;
            }
        }
        connected = result == 0;
        close(fd);
    }
    freeaddrinfo(found);
    return connected;
}

}  // namespace Platform::Backend
