/*
 * Creates ENet hosts, sizes their peer tables from the configuration and formats peer addresses
 * for logs. CreateFor goes through Create and then asks for a larger receive buffer, so a failed
 * bind comes back as the error Create gave. Neither keeps the host it returns, so destroying it is
 * up to the caller.
 */
#include "services/rooms/EnetHost.h"

#include <algorithm>
#include <mutex>

#include "protocol/rooms/MessageCatalog.h"

namespace Services::Rooms {

Base::Result<ENetHost*> EnetHost::Create(const std::string& host, std::uint16_t port,
                                         std::size_t peers, std::size_t maxPacketBytes,
                                         Protocol::Rooms::Endpoint& bound) {
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
    ENetAddress address{};
    address.port = port;
    // Anything but these three spellings is tried as a numeric address first and only then
    // resolved as a name.
    if (host.empty() || host == "0.0.0.0" || host == "*") {
        address.host = ENET_HOST_ANY;
    } else if (enet_address_set_host_ip(&address, host.c_str()) != 0 &&
               enet_address_set_host(&address, host.c_str()) != 0) {
        return Base::Error{"cannot resolve listen host '" + host + "'"};
    }
    ENetHost* created = enet_host_create(
        &address, peers, static_cast<std::size_t>(Protocol::Rooms::Channel::Count), 0, 0);
    if (!created) {
        return Base::Error{"cannot bind UDP " + host + ":" + std::to_string(port)};
    }
    created->maximumPacketSize = maxPacketBytes;
    ENetAddress actual{};
    // With port 0 the system picks the port, so the real one is read back from the socket.
    enet_socket_get_address(created->socket, &actual);
    bound.Host = host.empty() ? "0.0.0.0" : host;
    bound.Port = actual.port;
    return created;
}

Base::Result<ENetHost*> EnetHost::CreateFor(const RoomServerConfig& config, std::size_t peers,
                                            const std::string& host, std::uint16_t port,
                                            Protocol::Rooms::Endpoint& bound) {
    auto created = Create(host, port, peers, config.Limits.MaxMessageBytes * 4, bound);
    if (created)
        enet_socket_set_option(created.Value()->socket, ENET_SOCKOPT_RCVBUF, ReceiveBufferBytes);
    return created;
}

std::size_t EnetHost::EndpointPeers(const RoomServerConfig& config) {
    // enet_host_create fails for a table above this maximum, so a larger MaxCcu is capped here.
    return std::min<std::size_t>(ENET_PROTOCOL_MAXIMUM_PEER_ID,
                                 std::size_t(std::max(config.MaxCcu, 1)) + RefusalPeers);
}

std::size_t EnetHost::WorkerPeers(const RoomServerConfig& config) {
    const std::size_t workers = std::size_t(std::max(config.Workers, 1));
    const std::size_t users = std::size_t(std::max(config.MaxCcu, 1));
    // Rounds 1.5 * users / workers up: 100 users on 4 workers give (300 + 7) / 8 = 38, and 102
    // with the margin.
    const std::size_t share = (users * 3 + 2 * workers - 1) / (2 * workers);
    return std::min(EndpointPeers(config), share + RefusalPeers);
}

std::string EnetHost::PeerName(const ENetPeer* peer) {
    char ip[64] = "?";
    enet_address_get_host_ip(&peer->address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(peer->address.port);
}

}  // namespace Services::Rooms
