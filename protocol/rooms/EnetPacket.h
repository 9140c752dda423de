#pragma once

#include <enet/enet.h>

#include <memory>

namespace Protocol::Rooms {

struct EnetPacketDeleter {
    void operator()(ENetPacket* packet) const { enet_packet_destroy(packet); }
};
/// An ENet packet we own: one received, or one made and not yet taken by enet_peer_send (release
/// it once a send holds a reference).
using EnetPacketPtr = std::unique_ptr<ENetPacket, EnetPacketDeleter>;

}  // namespace Protocol::Rooms
