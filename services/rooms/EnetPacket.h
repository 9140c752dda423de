#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "protocol/rooms/EnetPacket.h"
#include "protocol/rooms/MessageCatalog.h"

namespace Services::Rooms {

using Protocol::Rooms::EnetPacketPtr;

/// Sends one copy of the bytes to every peer on the channel; returns how many were sent.
inline std::size_t SendToPeers(std::span<ENetPeer* const> peers, Protocol::Rooms::Channel channel,
                               const std::vector<std::uint8_t>& bytes) {
    if (peers.empty())
        return 0;
    const bool reliable = channel == Protocol::Rooms::Channel::Reliable;
    EnetPacketPtr packet(
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
    if (!packet)
        return 0;
    std::size_t sent = 0;
    for (ENetPeer* peer : peers) {
        if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet.get()) == 0)
            ++sent;
    }
    if (packet->referenceCount > 0)
        packet.release();  // ENet frees it once every peer sent it
    return sent;
}

inline std::size_t SendToPeer(ENetPeer* peer, Protocol::Rooms::Channel channel,
                              const std::vector<std::uint8_t>& bytes) {
    ENetPeer* peers[] = {peer};
    return SendToPeers(peers, channel, bytes);
}

}  // namespace Services::Rooms
