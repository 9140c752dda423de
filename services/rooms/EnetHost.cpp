#include "services/rooms/EnetHost.h"

#include <algorithm>
#include <mutex>

#include "protocol/rooms/MessageCatalog.h"

namespace Services::Rooms {

Platform::Result<ENetHost*> EnetHost::Create(const std::string& host, std::uint16_t port,
                                             std::size_t peers, std::size_t maxPacketBytes,
                                             Protocol::Rooms::Endpoint& bound) {
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
    ENetAddress address{};
    address.port = port;
    if (host.empty() || host == "0.0.0.0" || host == "*") {
        address.host = ENET_HOST_ANY;
    } else if (enet_address_set_host_ip(&address, host.c_str()) != 0 &&
               enet_address_set_host(&address, host.c_str()) != 0) {
        return Platform::Error{"cannot resolve listen host '" + host + "'"};
    }
    ENetHost* created = enet_host_create(
        &address, peers, static_cast<std::size_t>(Protocol::Rooms::Channel::Count), 0, 0);
    if (!created) {
        return Platform::Error{"cannot bind UDP " + host + ":" + std::to_string(port)};
    }
    created->maximumPacketSize = maxPacketBytes;
    ENetAddress actual{};
    enet_socket_get_address(created->socket, &actual);
    bound.Host = host.empty() ? "0.0.0.0" : host;
    bound.Port = actual.port;
    return created;
}

Platform::Result<ENetHost*> EnetHost::CreateFor(const RoomServerConfig& config,
                                                const std::string& host, std::uint16_t port,
                                                Protocol::Rooms::Endpoint& bound) {
    const std::size_t peers =
        std::min<std::size_t>(ENET_PROTOCOL_MAXIMUM_PEER_ID, std::size_t(config.MaxCcu) + 64);
    return Create(host, port, peers, config.Limits.MaxMessageBytes * 4, bound);
}

std::string EnetHost::PeerName(const ENetPeer* peer) {
    char ip[64] = "?";
    enet_address_get_host_ip(&peer->address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(peer->address.port);
}

}  // namespace Services::Rooms
