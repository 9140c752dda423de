// The servers' ENet event pump, over 127.0.0.1 with an ephemeral port.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "protocol/rooms/EnetPacket.h"
#include "services/rooms/EnetHost.h"

namespace {

using Services::Rooms::EnetHost;

// The handler that the event pump calls back. It counts connects and packets, and it owns each
// packet it is handed, so it wraps the packet in an owning pointer and resets that at once to free
// it.
struct Counting {
    int Connects = 0;
    int Received = 0;
    void HandleConnect(ENetPeer*) { ++Connects; }
    void HandleReceive(ENetPeer*, ENetPacket* packet, enet_uint8) {
        ++Received;
        Protocol::Rooms::EnetPacketPtr{packet}.reset();
    }
    void HandleDisconnect(ENetPeer*, enet_uint32) {}
};

// A turn capped below what is pending leaves the rest for the next turn: none is lost.
TEST(EnetHostEvents, ATurnCappedBelowThePendingEventsLosesNone) {
    Protocol::Rooms::Endpoint bound;
    auto server = EnetHost::Create("127.0.0.1", 0, 4, 4096, bound);
    ASSERT_TRUE(server.Ok()) << server.ErrorText();
    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(client, nullptr);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = bound.Port;
    ENetPeer* peer = enet_host_connect(client, &address, 2, 0);
    ASSERT_NE(peer, nullptr);

    Counting counted;
    constexpr int Packets = 40;
    bool sent = false;
    ENetEvent event;
    // If an event were lost, the count would never reach 40; the deadline then ends the loop and
    // the checks below fail instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (counted.Received < Packets && std::chrono::steady_clock::now() < deadline) {
        // Both ends run on this one thread, so the client is serviced without blocking in each
        // round; its handshake and acknowledgements move only here.
        while (enet_host_service(client, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                Protocol::Rooms::EnetPacketPtr{event.packet}.reset();
        }
        // Packets can be queued only on a connected peer. They go reliably, so a shortfall cannot
        // be blamed on a dropped datagram.
        if (!sent && peer->state == ENET_PEER_STATE_CONNECTED) {
            const unsigned char byte = 7;
            for (int i = 0; i < Packets; ++i)
                enet_peer_send(peer, 0, enet_packet_create(&byte, 1, ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(client);
            sent = true;
        }
        // One turn takes far fewer than the 40 pending packets, so the loop needs many turns.
        EnetHost::ServiceEvents(server.Value(), counted, 1, 3);
    }
    EXPECT_EQ(counted.Connects, 1);
    EXPECT_EQ(counted.Received, Packets);
    enet_host_destroy(client);
    enet_host_destroy(server.Value());
}

}  // namespace
