#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

/// Keeps a TCP port of 127.0.0.1 bound but not listening while a test wants it down: connections
/// to it are refused at once, and neither another test's server nor a client's own ephemeral port
/// (a connection to itself) can take it meanwhile. Release it before a server binds it again.
class PortHold {
public:
    explicit PortHold(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // past TIME_WAIT entries
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<unsigned short>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(_fd);  // taken already: the test meets whatever holds it, as before
            _fd = -1;
        }
    }
    ~PortHold() {
        if (_fd >= 0)
            ::close(_fd);
    }
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;

    bool Held() const { return _fd >= 0; }

private:
    int _fd = -1;
};

}  // namespace TestSupport
