/*
 * Gives room tests two ways to reach a server: a RoomClient whose notifications are logged as text
 * lines, and a raw ENet peer that sends hand-built messages. WaitUntil is the polling loop under
 * the raw peer's waits: Pump gives it a step that services the host, and the connecting methods
 * state success as a condition over the flags and packets that step records. A raw join needs two
 * links in order: Reserve obtains a port and ticket from the endpoint, then Enter drops that link
 * and presents the ticket at the port. A raw peer takes in nothing outside Pump, so its flags and
 * packets are as fresh as the last Pump.
 */
#pragma once

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/rooms/RoomClient.h"
#include "protocol/rooms/Reader.h"
#include "protocol/rooms/Writer.h"
#include "services/rooms/EnetPacket.h"
#include "services/rooms/RoomServer.h"

namespace RoomTests {

using namespace Platform::Rooms;
using namespace Protocol::Rooms;

/// Polls `step` until `done` holds or the deadline passes; true when it held.
inline bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step,
                      double seconds = 15) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // The step runs before the test, so work that is already pending can satisfy the condition
        // without a sleep.
        step();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // poll interval
    }
    // A last look without a step: a condition that came true during the final sleep still counts,
    // and a wait of zero seconds tests the condition once.
    return done();
}

/// A room client that writes every notification it gets as one line, in order.
struct TestClient : RoomCallbacks {
    RoomClient Client;
    std::vector<std::string> Lines;
    std::vector<std::string> Events;  // "code from sender: content"
    std::function<void()> OnJoined;   // runs inside the joined notification
    // Both subscriptions are declared after the client and the logs, so they are destroyed before
    // the things they refer to.
    Platform::Subscription Receiver;
    Platform::Subscription EventHook;

    // The client is given this object's address, both as receiver and inside the event lambda, so
    // the object must stay where it was built while subscribed.
    explicit TestClient(std::string nick = "player") {
        Client.SetNickName(std::move(nick));
        Receiver = Client.AddReceiver(*this);
        EventHook =
            Client.AddEventHandler([this](std::uint8_t code, const Value& content, int sender) {
                // to_string widens the byte to an int, so code 7 from sender 2 is logged as "7
                // from 2: " plus the content, not as a raw character.
                Events.push_back(std::to_string(code) + " from " + std::to_string(sender) + ": " +
                                 content.ToString());
            });
    }

    // Matches whole lines only: "joined 1" is not found when the log holds "joined 12".
    bool Has(const std::string& line) const {
        return std::find(Lines.begin(), Lines.end(), line) != Lines.end();
    }
    // Gives 0 while the client has no local player.
    int Actor() const {
        const RoomPlayer* local = Client.LocalPlayer();
        return local ? local->ActorNumber : 0;
    }

    void OnConnectedToMaster() override { Lines.push_back("connected"); }
    void OnConnectFailed(DisconnectCause cause) override {
        Lines.push_back(std::string("connect failed: ") + ToString(cause));
    }
    void OnDisconnected(DisconnectCause cause) override {
        Lines.push_back(std::string("disconnected: ") + ToString(cause));
    }
    void OnJoinedRoom() override {
        // Logged before the hook runs, so the hook can already find this line, and whatever it
        // triggers is logged after it.
        Lines.push_back("joined " + std::to_string(Actor()));
        if (OnJoined)
            OnJoined();
    }
    void OnJoinRoomFailed(int code, const std::string& message) override {
        Lines.push_back("join failed " + std::to_string(code) + " " + message);
    }
    void OnLeftRoom() override { Lines.push_back("left room"); }
    void OnMasterClientSwitched(const RoomPlayer& master) override {
        Lines.push_back("master " + std::to_string(master.ActorNumber));
    }
    void OnPlayerEntered(const RoomPlayer& player) override {
        Lines.push_back("entered " + std::to_string(player.ActorNumber) + " " + player.NickName);
    }
    void OnPlayerLeft(const RoomPlayer& player) override {
        Lines.push_back("player left " + std::to_string(player.ActorNumber));
    }
    void OnMaxCcuReached() override { Lines.push_back("max ccu"); }
    void OnInstantiate(const NetworkObjectInfo& object) override {
        Lines.push_back("instantiate " + std::to_string(object.ViewId) + " " + object.Path +
                        " owner " + std::to_string(object.Owner));
    }
    void OnNetworkDestroy(int viewId) override {
        Lines.push_back("destroy " + std::to_string(viewId));
    }
    // The cast drops the fraction, so an X of 2.9 is logged as "x 2"; tests should move objects by
    // whole units to see a change.
    void OnObjectState(const ObjectState& state) override {
        Lines.push_back("state " + std::to_string(state.ViewId) + " x " +
                        std::to_string(static_cast<int>(state.Position.X)));
    }
};

/// A bare ENet peer that speaks raw bytes, for what a well-behaved client never sends.
class RawPeer {
public:
    /// `from`: the local address to send from, e.g. another loopback address such as 127.0.0.2.
    explicit RawPeer(const char* from = nullptr) {
        // Zeroed, so the port stays 0 and the system picks a free one even when the local address
        // is fixed.
        ENetAddress local{};
        if (from)
            enet_address_set_host_ip(&local, from);
        _host = enet_host_create(from ? &local : nullptr, 2, 2, 0, 0);
    }
    ~RawPeer() {
        // A reset drops the link without telling the other side, which notices only by timeout.
        if (_peer)
            enet_peer_reset(_peer);
        enet_host_destroy(_host);
    }

    // May be called again on the same object: the old link is reset first, while Received and
    // DisconnectData keep their earlier contents.
    bool Connect(const Endpoint& to) {
        if (_peer)
            enet_peer_reset(_peer);
        ENetAddress address{};
        enet_address_set_host(&address, to.Host.c_str());
        address.port = to.Port;
        _peer = enet_host_connect(_host, &address, 2, 0);
        // Clearing the flags here loses nothing, because the connection attempt reports its events
        // only once Pump services the host.
        Connected = false;
        Disconnected = false;
        // A server that refuses may end the link in the same pass that made it.
        return Pump([this] { return Connected; }) && _peer;
    }
    void Send(const std::vector<std::uint8_t>& bytes, Channel channel = Channel::Reliable) {
        if (!_peer)
            return;  // the link has ended
        Services::Rooms::SendToPeer(_peer, channel, bytes);
    }
    /// Services the host until `done` or the deadline; received packets go to Received.
    bool Pump(const std::function<bool()>& done, double seconds = 15) {
        return WaitUntil(
            done,
            [this] {
                ENetEvent event;
                // A zero timeout keeps the step from blocking, and the loop drains the waiting
                // events before the condition is tested. One pass can therefore set both Connected
                // and Disconnected.
                while (enet_host_service(_host, &event, 0) > 0) {
                    if (event.type == ENET_EVENT_TYPE_CONNECT)
                        Connected = true;
                    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                        Disconnected = true;
                        DisconnectData = event.data;
                        // ENet may reuse the peer slot after this event, so the pointer is
                        // dropped; later sends then do nothing and the destructor skips the reset.
                        _peer = nullptr;
                    }
                    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                        // ENet hands a received packet to the application to free, so the owner
                        // here holds it just long enough to copy the bytes out.
                        const Protocol::Rooms::EnetPacketPtr packet(event.packet);
                        Received.emplace_back(packet->data, packet->data + packet->dataLength);
                    }
                }
            },
            seconds);
    }
    // Sends what is queued without handling incoming events, for tests that must not observe a
    // reply yet.
    void Flush() { enet_host_flush(_host); }
    /// Goes through the endpoint into a room as a client would; true once joined.
    bool JoinRoom(const Endpoint& endpoint, const std::string& version, const std::string& room) {
        std::string ticket;
        std::uint16_t port = 0;
        return Reserve(endpoint, version, room, false, ticket, port) &&
               Enter(endpoint, port, ticket);
    }
    /// Asks the endpoint for a seat and stops with the worker's port and the ticket.
    bool Reserve(const Endpoint& endpoint, const std::string& version, const std::string& room,
                 bool isBot, std::string& ticket, std::uint16_t& port) {
        if (!Connect(endpoint))
            return false;
        Writer hello(MessageId::Hello);
        hello.Int(ProtocolVersion).String(version);
        // Hello goes first on the same channel as the join request, and the join follows without
        // waiting for a welcome.
        Send(hello.Bytes());
        Writer join(MessageId::JoinOrCreate);
        join.String(room).Int(4).Bool(true).String("raw").Bool(isBot);
        Send(join.Bytes());
        // The condition has side effects: it fills the outputs and empties Received. That works
        // because WaitUntil returns at once when it holds and does not call it again.
        return Pump([&] { return FindRedirect(ticket, port); });
    }
    /// Presents a ticket to the worker; true once joined.
    bool Enter(const Endpoint& endpoint, std::uint16_t port, const std::string& ticket) {
        // This resets the link to the endpoint, so the ticket has to be in hand before the call.
        if (!Connect({endpoint.Host, port}))
            return false;
        Writer enter(MessageId::Enter);
        enter.String(ticket);
        Send(enter.Bytes());
        // A disconnect also ends the wait, so a refusal fails promptly; the second test makes a
        // join followed by a disconnect in the same pass count as failure.
        return Pump([this] { return Count(MessageId::Joined) > 0 || Disconnected; }) &&
               !Disconnected;
    }
    /// Connects and says hello, then stays idle at the endpoint; true once welcomed.
    bool Squat(const Endpoint& endpoint, const std::string& version = "1.0") {
        if (!Connect(endpoint) || Disconnected)  // refused at once
            return false;
        Writer hello(MessageId::Hello);
        hello.Int(ProtocolVersion).String(version);
        Send(hello.Bytes());
        return Pump([this] { return Count(MessageId::Welcome) > 0 || Disconnected; }) &&
               !Disconnected;
    }
    // The first byte of a message is its id; empty packets are skipped before that byte is read.
    std::size_t Count(MessageId id) const {
        std::size_t n = 0;
        for (const auto& bytes : Received)
            n += !bytes.empty() && bytes[0] == static_cast<std::uint8_t>(id);
        return n;
    }

    bool Connected = false;
    bool Disconnected = false;
    std::uint32_t DisconnectData = 0;
    // Collects packets across connections, in arrival order, until FindRedirect finds a match and
    // clears it. Counts taken after a second Connect can include packets from the first.
    std::vector<std::vector<std::uint8_t>> Received;

private:
    bool FindRedirect(std::string& ticket, std::uint16_t& port) {
        for (const auto& bytes : Received) {
            Reader message(bytes, Sender::Server, Channel::Reliable);
            if (!message.Ok() || message.Id() != MessageId::JoinRedirect)
                continue;
            // Fields must be read in the order they were written, so this string is read and
            // discarded to reach the port and then the ticket.
            message.String();
            port = static_cast<std::uint16_t>(message.Int());
            ticket = message.String();
            // Drops the other packets too, so Enter starts counting from nothing. It also ends the
            // life of the bytes being iterated, so the return must follow directly.
            Received.clear();
            return true;
        }
        return false;
    }

    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
};

}  // namespace RoomTests
