/*
 * Runs ENet on a thread of its own and talks to the other threads through two queues. Public calls
 * append commands under the mutex; each pass of Run takes the whole batch, executes it, drains
 * ENet's events into the outgoing queue, checks time-outs and publishes link quality. Take hands
 * the events over. The ENet host, its peers and the link states are touched by the I/O thread
 * alone and need no lock. A link is found by its id in commands and by the peer's data pointer in
 * ENet events.
 */
#include "platform/rooms/ConnectionPump.h"

#include <enet/enet.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "base/Log.h"
#include "base/ThreadName.h"
#include "protocol/rooms/EnetPacket.h"

namespace Platform::Rooms {

namespace {

// The longest a service call waits when nothing arrives, and so roughly how long a new command
// lies in the queue.
constexpr int ServiceWaitMs = 1;
// ENet gives up a peer whose reliable data stays unacknowledged: after 10 s at the latest, or from
// 3 s on once its resend back-off has reached the limit.
constexpr std::uint32_t TimeoutMinimumMs = 3000;
constexpr std::uint32_t TimeoutMaximumMs = 10000;
constexpr std::size_t LinksPerHost = 8;  // endpoint, worker, and ones on their way out
constexpr std::int64_t QualityPublishMs = 50;
// ENet's own loss figure changes once every 10 s and then only by an eighth; a player wants
// what the link does now.
constexpr std::int64_t LossWindowMs = 2000;
constexpr std::uint32_t PingIntervalMs = 250;

// The steady clock does not jump when the system time is set, so deadlines and time-outs hold.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using PacketPtr = Protocol::Rooms::EnetPacketPtr;

void SendOn(ENetPeer* peer, Protocol::Rooms::Channel channel,
            const std::vector<std::uint8_t>& bytes) {
    const bool reliable = channel == Protocol::Rooms::Channel::Reliable;
    // The pointer owns the packet until ENet accepts it. When the send fails, the packet is still
    // ours and is freed on return.
    PacketPtr packet(
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
    if (packet && enet_peer_send(peer, static_cast<enet_uint8>(channel), packet.get()) == 0)
        packet.release();  // ENet owns it now
}

}  // namespace

// One connection from its Connect command to its end. ENet holds a raw pointer to it in
// peer->data, so it must not move; being held by unique_ptr, it stays put when _links grows.
struct ConnectionPump::LinkState {
    LinkState(std::uint64_t id, ENetPeer* peer, std::int64_t deadlineMs)
        : Id(id), Peer(peer), ConnectDeadlineMs(deadlineMs) {}
    std::uint64_t Id = 0;
    ENetPeer* Peer = nullptr;
    std::int64_t ConnectDeadlineMs = 0;
    bool Connected = false;
    bool Closing = false;
    // Set together with Closing; tells a close for missing Touch() calls from one that was asked
    // for.
    bool Background = false;
    // Held back until ENet reports the connection, then sent once and cleared.
    std::vector<std::uint8_t> Greeting;
    // Reliable sends and resends within the loss window, one entry per publish.
    struct LossSample {
        std::int64_t AtMs = 0;
        std::uint32_t Sent = 0, Lost = 0;
    };
    std::deque<LossSample> LossWindow;
    std::uint32_t LastSent = 0, LastLost = 0;  // ENet's counters at the last sample

    // Adds what was counted since the previous call as a new sample, drops samples older than the
    // window and returns lost over sent. Each call moves the baseline, so PublishQuality is to be
    // its only caller.
    double RecentLoss(const ENetPeer& peer, std::int64_t nowMs) {
        // ENet starts its counters again every 10 s: what follows a reset is all new.
        const auto since = [](std::uint32_t now, std::uint32_t last) {
            // From 40 to 52 gives 12 new sends; from 40 to 5 means a reset and gives 5.
            return now >= last ? now - last : now;
        };
        LossWindow.push_back(
            {nowMs, since(peer.packetsSent, LastSent), since(peer.packetsLost, LastLost)});
        LastSent = peer.packetsSent;
        LastLost = peer.packetsLost;
        while (!LossWindow.empty() && nowMs - LossWindow.front().AtMs > LossWindowMs)
            LossWindow.pop_front();
        std::uint64_t sent = 0, lost = 0;
        for (const LossSample& sample : LossWindow) {
            sent += sample.Sent;
            lost += sample.Lost;
        }
        // With nothing sent there is no loss to report and no division by zero. A resend can fall
        // into a later sample than its first send, so the ratio is capped at 1.
        return sent == 0 ? 0.0 : std::min(1.0, static_cast<double>(lost) / sent);
    }
};

ConnectionPump::ConnectionPump() : _lastTouchMs(NowMs()) {
    // Started in the constructor body, when the members that Run uses are already set up.
    _thread = std::thread([this] {
        SetThreadName("bumper-io");
        Run();
    });
}

ConnectionPump::~ConnectionPump() {
    // Run sees the flag at its next pass and then closes the links and the host itself; the join
    // waits for that.
    _stop = true;
    if (_thread.joinable())
        _thread.join();
}

std::uint64_t ConnectionPump::Connect(const std::string& host, std::uint16_t port,
                                      double timeoutSeconds, std::vector<std::uint8_t> greeting) {
    // Counts from 1, so 0 is never the id of a link. It is handed out before the connection
    // exists, and commands queued after this one may already name it.
    const std::uint64_t link = ++_nextLink;
    Command command(Command::Kind::Connect, link);
    command.Host = host;
    command.Port = port;
    command.Timeout = timeoutSeconds;
    command.Bytes = std::move(greeting);
    std::lock_guard lock(_mutex);
    _commands.push_back(std::move(command));
    return link;
}

void ConnectionPump::Send(std::uint64_t link, Protocol::Rooms::Channel channel,
                          std::vector<std::uint8_t> bytes) {
    // The link is looked up only when the command is executed. Bytes queued before the connection
    // is up are dropped, not kept; data that must go first belongs in the greeting.
    Command command(Command::Kind::Send, link);
    command.Channel = channel;
    command.Bytes = std::move(bytes);
    std::lock_guard lock(_mutex);
    _commands.push_back(std::move(command));
}

void ConnectionPump::Disconnect(std::uint64_t link, std::uint32_t reason) {
    Command command(Command::Kind::Disconnect, link);
    command.Reason = reason;
    std::lock_guard lock(_mutex);
    _commands.push_back(std::move(command));
}

std::vector<ConnectionPump::Event> ConnectionPump::Take() {
    std::vector<Event> events;
    std::lock_guard lock(_mutex);
    // Swapping keeps the lock short and leaves an empty queue behind.
    events.swap(_events);
    return events;
}

void ConnectionPump::Touch() {
    _lastTouchMs = NowMs();
}

void ConnectionPump::SetBackgroundTimeout(double seconds) {
    // 0 becomes 2000 ms, 60 becomes 60000 ms.
    _backgroundTimeoutMs =
        static_cast<std::int64_t>(std::max(MinBackgroundSeconds, seconds) * 1000);
}

bool ConnectionPump::Quality(std::uint64_t link, LinkQuality& quality) const {
    std::lock_guard lock(_mutex);
    const auto found = _quality.find(link);
    if (found == _quality.end())
        return false;
    quality = found->second;
    return true;
}

void ConnectionPump::PublishQuality() {
    // Built without the lock and then swapped in whole, so Quality never sees a half-filled table.
    // Links that closed since the last time vanish because the table starts empty.
    std::map<std::uint64_t, LinkQuality> quality;
    const std::int64_t now = NowMs();
    for (const auto& link : _links) {
        if (!link->Connected || link->Closing)
            continue;
        const ENetPeer& peer = *link->Peer;
        quality[link->Id] = {static_cast<double>(peer.roundTripTime),
                             static_cast<double>(peer.roundTripTimeVariance),
                             link->RecentLoss(peer, now)};
    }
    std::lock_guard lock(_mutex);
    _quality.swap(quality);
}

void ConnectionPump::Emit(Event event) {
    std::lock_guard lock(_mutex);
    _events.push_back(std::move(event));
}

void ConnectionPump::Execute(Command& command) {
    auto* host = static_cast<ENetHost*>(_host);
    const auto found = std::find_if(_links.begin(), _links.end(),
                                    [&](const auto& l) { return l->Id == command.Link; });
    LinkState* link = found == _links.end() ? nullptr : found->get();
    switch (command.Type) {
        case Command::Kind::Connect: {
            // Connect has already returned an id, so a failure here has to be told as an event.
            Event failed{EventType::Disconnected, command.Link, EndCause::BadAddress};
            ENetAddress address{};
            address.port = command.Port;
            // Host names are looked up here, on the I/O thread, so the caller of Connect does not
            // wait for it.
            if (!host || enet_address_set_host(&address, command.Host.c_str()) != 0) {
                Emit(std::move(failed));
                return;
            }
            ENetPeer* peer = enet_host_connect(
                host, &address, static_cast<std::size_t>(Protocol::Rooms::Channel::Count), 0);
            // ENet has no free peer when all LinksPerHost slots are taken, which includes links
            // still closing.
            if (!peer) {
                failed.Cause = EndCause::Unreachable;
                Emit(std::move(failed));
                return;
            }
            enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, TimeoutMinimumMs, TimeoutMaximumMs);
            // Pings are what the loss figure counts on an otherwise unreliable stream: eight
            // in its window rather than four.
            enet_peer_ping_interval(peer, PingIntervalMs);
            auto state = std::make_unique<LinkState>(
                command.Link, peer, NowMs() + static_cast<std::int64_t>(command.Timeout * 1000));
            state->Greeting = std::move(command.Bytes);
            // Must be set before the next service call, whose events find the link through it.
            peer->data = state.get();
            _links.push_back(std::move(state));
            return;
        }
        case Command::Kind::Send:
            if (link && link->Connected && !link->Closing)
                SendOn(link->Peer, command.Channel, command.Bytes);
            return;
        case Command::Kind::Disconnect:
            if (!link || link->Closing)
                return;
            link->Closing = true;
            if (link->Connected) {
                enet_peer_disconnect_later(link->Peer, command.Reason);  // after what is queued
            } else {
                // A reset is silent: ENet reports no event for it, so the end is emitted here and
                // the link dropped at once. The connected case above is finished by ENet's
                // disconnect event instead.
                enet_peer_reset(link->Peer);
                Emit({EventType::Disconnected, link->Id, EndCause::Closed});
                Drop(link);
            }
            return;
    }
}

// Destroys the state, so the pointer is dead afterwards; callers read the id for their event
// first.
void ConnectionPump::Drop(const LinkState* link) {
    std::erase_if(_links, [link](const auto& l) { return l.get() == link; });
}

void ConnectionPump::Run() {
    static std::once_flag once;
    // ENet is initialised once per process, however many pumps there are.
    std::call_once(once, [] { enet_initialize(); });
    ENetHost* host = enet_host_create(
        nullptr, LinksPerHost, static_cast<std::size_t>(Protocol::Rooms::Channel::Count), 0, 0);
    if (!host)
        Log::Error("ConnectionPump: cannot create an ENet host");
    _host = host;
    std::int64_t lastPublishMs = 0;
    while (!_stop.load(std::memory_order_relaxed)) {
        std::vector<Command> commands;
        {
            // Only the swap is locked, so callers are not held up while commands run.
            std::lock_guard lock(_mutex);
            commands.swap(_commands);
        }
        for (Command& command : commands)
            Execute(command);
        // Without a host the loop still takes commands, so that each Connect is answered with a
        // failure; the sleep keeps it from spinning.
        if (!host) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ServiceWaitMs));
            continue;
        }
        ENetEvent event;
        int result = enet_host_service(host, &event, ServiceWaitMs);
        // The first call may wait, the repeats below do not: they empty what is already there
        // before the time-outs are looked at.
        while (result > 0) {
            auto* link = static_cast<LinkState*>(event.peer->data);
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    if (link) {
                        link->Connected = true;
                        // Queued before the next service call, so it can leave together with the
                        // acknowledgement.
                        if (!link->Greeting.empty()) {
                            SendOn(link->Peer, Protocol::Rooms::Channel::Reliable, link->Greeting);
                            link->Greeting.clear();
                        }
                        Emit({EventType::Connected, link->Id});
                    }
                    break;
                case ENET_EVENT_TYPE_RECEIVE: {
                    // Takes ownership first, so the packet is freed even when the link is gone or
                    // closing and its bytes are ignored.
                    PacketPtr packet(event.packet);
                    if (link && !link->Closing) {
                        Event received{EventType::Received, link->Id};
                        received.Channel = static_cast<Protocol::Rooms::Channel>(event.channelID);
                        received.Bytes.assign(packet->data, packet->data + packet->dataLength);
                        Emit(std::move(received));
                    }
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT:
                    if (link) {
                        Event ended{EventType::Disconnected, link->Id};
                        ended.Data = event.data;
                        // The order matters: a background close also has Closing set and would
                        // otherwise be reported as Closed.
                        if (link->Background) {
                            ended.Cause = EndCause::Background;
                        } else if (link->Closing) {
                            ended.Cause = EndCause::Closed;
                        } else if (!link->Connected) {
                            ended.Cause = EndCause::Unreachable;
                        } else {
                            // ENet reports its own time-out with data 0, so a nonzero value is a
                            // reason the server sent.
                            ended.Cause = event.data == 0 ? EndCause::Timeout : EndCause::Remote;
                        }
                        Emit(std::move(ended));
                        // Cleared before the state is destroyed, so that the peer does not keep a
                        // pointer to it.
                        event.peer->data = nullptr;
                        Drop(link);
                    }
                    break;
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
            result = enet_host_service(host, &event, 0);
        }
        const std::int64_t now = NowMs();
        // With the default of 60000 ms, a Touch() 60001 ms ago counts as background and one 60000
        // ms ago does not.
        const bool background = now - _lastTouchMs.load() > _backgroundTimeoutMs.load();
        // The index moves on only when the link stays, since Drop shifts the next one into its
        // place.
        for (std::size_t i = 0; i < _links.size();) {
            LinkState* link = _links[i].get();
            if (!link->Connected && !link->Closing && now > link->ConnectDeadlineMs) {
                enet_peer_reset(link->Peer);
                Emit({EventType::Disconnected, link->Id, EndCause::Unreachable});
                Drop(link);
                continue;
            }
            if (background && link->Connected && !link->Closing) {
                // The link stays in the list until ENet reports the disconnect, which then carries
                // the cause Background. A later Touch() does not bring it back.
                link->Closing = link->Background = true;
                enet_peer_disconnect(link->Peer,
                                     static_cast<std::uint32_t>(
                                         Protocol::Rooms::DisconnectReason::ClientDisconnect));
            }
            ++i;
        }
        if (now - lastPublishMs >= QualityPublishMs) {
            lastPublishMs = now;
            PublishQuality();
        }
    }
    for (const auto& link : _links) {
        // Sends the notice at once without waiting for an answer, as the loop no longer runs; no
        // Disconnected event is emitted for these links.
        if (link->Connected) {
            enet_peer_disconnect_now(
                link->Peer,
                static_cast<std::uint32_t>(Protocol::Rooms::DisconnectReason::ClientDisconnect));
        }
    }
    _links.clear();
    // With no links left this publishes an empty table. The host goes last because the peers live
    // inside it.
    PublishQuality();
    if (host)
        enet_host_destroy(host);
}

}  // namespace Platform::Rooms
