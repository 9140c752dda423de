// bumper-load rooms-relay: the ceiling that bumper-load rooms --relay measures.
#include "apps/bumper-load/RoomsRelay.h"

#include <enet/enet.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <unordered_map>
#include <vector>

#include "protocol/rooms/Endpoint.h"
#include "services/rooms/EnetHost.h"

namespace BumperLoad {

namespace {
// Set by the signal handlers and read by the loop in RunRelay; volatile sig_atomic_t is the type a
// handler may portably store to.
volatile sig_atomic_t relayStop = 0;
}  // namespace

// The exit code is 2 when listen does not parse, 1 when the socket cannot be bound and 0 when a
// signal ended the loop.
int RunRelay(const std::string& listen) {
    const auto endpoint = Protocol::Rooms::Endpoint::Parse(listen);
    if (!endpoint) {
        std::cerr << "bumper-load: --listen wants HOST:PORT, got '" << listen << "'\n";
        return 2;
    }
    enet_initialize();
    ENetAddress address{};
    enet_address_set_host_ip(&address, endpoint->Host.c_str());
    address.port = endpoint->Port;
    ENetHost* host = enet_host_create(&address, 4095, 2, 0, 0);
    if (!host) {
        std::cerr << "bumper-load: cannot bind " << listen << "\n";
        return 1;
    }
    // The room server's receive buffer, so that both are measured alike.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF,
                           Services::Rooms::EnetHost::ReceiveBufferBytes);
    // With port 0 the system picks the port, so the real one is read back from the socket before
    // it is printed.
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    std::cout << "listening on " << endpoint->Host << ":" << bound.port << std::endl;
    signal(SIGTERM, [](int) { relayStop = 1; });
    signal(SIGINT, [](int) { relayStop = 1; });
    std::unordered_map<enet_uint32, std::vector<ENetPeer*>> groups;
    ENetEvent event;
    while (!relayStop) {
        // Waits at most 1 ms for a first event, so an idle relay still looks at relayStop often;
        // the inner loop then drains the queue with a timeout of 0.
        int result = enet_host_service(host, &event, 1);
        while (result > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                // The group key is kept in the peer itself, because event.data of a later
                // disconnect holds that disconnect's own value, not the connect data.
                event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(event.data));
                groups[event.data].push_back(event.peer);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                auto& group = groups[static_cast<enet_uint32>(
                    reinterpret_cast<std::uintptr_t>(event.peer->data))];
                // ENet reuses peer slots. A pointer left here would later send this group's
                // packets to a connection of another group.
                group.erase(std::remove(group.begin(), group.end(), event.peer), group.end());
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                const auto key =
                    static_cast<enet_uint32>(reinterpret_cast<std::uintptr_t>(event.peer->data));
                // All receivers share one packet: each send that queues it raises referenceCount,
                // and ENet frees it once the last reference is gone.
                for (ENetPeer* other : groups[key]) {
                    if (other != event.peer)
                        enet_peer_send(other, event.channelID, event.packet);
                }
                // No send took the packet, for instance because the sender is alone in its group,
                // so nobody else would free it.
                if (event.packet->referenceCount == 0)
                    enet_packet_destroy(event.packet);
            }
            result = enet_host_service(host, &event, 0);
        }
    }
    enet_host_destroy(host);
    return 0;
}

}  // namespace BumperLoad
