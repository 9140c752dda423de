// The simulated clients of bumper-load rooms.
#include "apps/bumper-load/RoomsClients.h"

#include <poll.h>

#include <algorithm>
#include <iostream>
#include <random>

#include "apps/bumper-load/ProcessStats.h"
#include "protocol/rooms/Reader.h"
#include "protocol/rooms/Writer.h"
#include "services/rooms/EnetHost.h"

namespace BumperLoad {

using namespace Protocol::Rooms;

ClientThread::ClientThread(Shared& shared, const RoomsLoadOptions& options, Endpoint server,
                           int firstClient, int clientCount, bool spin)
    : _shared(shared), _options(options), _server(std::move(server)), _spin(spin) {
    for (int i = 0; i < clientCount; ++i) {
        SimClient client;
        client.Index = firstClient + i;
        client.Room = client.Index / PlayersPerRoom;
        _clients.push_back(client);
    }
}

ENetHost* ClientThread::NewHost(const std::string& towards) {
    // On loopback each host takes an address of its own, as clients on their own machines have:
    // with one address for all, the IP identifiers of every datagram the server sends come from
    // one kernel counter that all its workers' cores write.
    ENetAddress local{};
    const bool loopback = towards.starts_with("127.");
    if (loopback) {
        const auto n = static_cast<std::uint32_t>(_shared.LocalAddresses.fetch_add(1));
        local.host = htonl((127u << 24) | (1u << 16) | ((n / 254) << 8) | (n % 254 + 1));
    }
    const auto peers = std::min<std::size_t>(4095, _clients.size() + 8);
    ENetHost* host = enet_host_create(loopback ? &local : nullptr, peers, 2, 0, 0);
    if (!host && loopback)
        host = enet_host_create(nullptr, peers, 2, 0, 0);
    if (!host)
        return nullptr;
    // As the server's: with ENet's 256 KiB a thread that loses its core for a few ms on a busy
    // machine overflows its socket, and the run then measures the generator.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF,
                           Services::Rooms::EnetHost::ReceiveBufferBytes);
    _hosts.push_back(host);
    _sockets.push_back({host->socket, POLLIN, 0});
    return host;
}

ENetHost* ClientThread::WorkerHost(const std::string& host, std::uint16_t port) {
    // One host per worker, so that each of this thread's sockets hears from one server core
    // only, as a client's own socket does; shared, the cores contend for its queue.
    const std::string key = host + ":" + std::to_string(port);
    auto found = _workerHosts.find(key);
    if (found != _workerHosts.end())
        return found->second;
    ENetHost* created = NewHost(host);
    if (created)
        _workerHosts.emplace(key, created);
    return created;
}

void ClientThread::Run() {
    _endpointHost = NewHost(_server.Host);
    if (!_endpointHost) {
        std::cerr << "bumper-load: cannot create an ENet host\n";
        _shared.Failed += static_cast<int>(_clients.size());
        return;
    }
    std::mt19937 random(static_cast<unsigned>(_clients.front().Index + 1));
    const auto periodUs = static_cast<std::int64_t>(1e6 / _options.Rate);
    std::uniform_int_distribution<std::int64_t> phase(0, periodUs - 1);
    bool scheduled = false;
    std::size_t nextToJoin = 0;
    Phase seen = Phase::Joining;
    double cpuAtWindow = 0;
    std::int64_t lastServiceUs = 0;
    while (_shared.Now.load() != Phase::Done) {
        const Phase phaseNow = _shared.Now.load();
        if (phaseNow != seen) {
            if (phaseNow == Phase::Measure)
                cpuAtWindow = ThreadCpuSeconds();
            if (seen == Phase::Measure)
                _result.WindowCpuSeconds = ThreadCpuSeconds() - cpuAtWindow;
            seen = phaseNow;
        }
        if (phaseNow == Phase::Joining) {
            while (nextToJoin < _clients.size() && _inFlight < JoinsInFlightPerHost) {
                Connect(_clients[nextToJoin++]);
            }
        }
        const std::int64_t now = NowUs(_shared.Origin);
        std::int64_t waitUs = 1000;  // at most, so that ENet's resends and pings run
        if (phaseNow == Phase::Warmup || phaseNow == Phase::Measure) {
            if (!scheduled) {
                for (auto& client : _clients)
                    client.NextSendUs = now + phase(random);
                scheduled = true;
            }
            const bool inWindow = phaseNow == Phase::Measure;
            for (auto& client : _clients) {
                if (client.Now != SimClient::State::InRoom)
                    continue;
                while (client.NextSendUs <= now) {
                    if (inWindow)
                        _result.SendLagUs.push_back(
                            static_cast<std::uint32_t>(now - client.NextSendUs));
                    SendEvent(client, now);
                    client.NextSendUs += periodUs;
                }
                waitUs = std::min(waitUs, client.NextSendUs - now);  // a sleep ends on time
            }
            for (ENetHost* host : _hosts)
                enet_host_flush(host);
        }
        // A thread asleep between passes is woken by every datagram the server sends it, and on
        // loopback the sender's core pays for that wake-up (in a VM an interrupt through the
        // hypervisor: a fifth of a room server's core at 200 rooms). A real client is woken by
        // its own network card, so while traffic runs a thread with a core of its own polls.
        const bool spinning = _spin && phaseNow != Phase::Joining;
        WaitForTraffic(spinning ? 0 : waitUs);
        // Every host at least each 1 ms, for ENet's resends and pings; between, those with mail.
        const bool everyHost = !spinning || now - lastServiceUs >= 1000;
        for (std::size_t i = 0; i < _hosts.size(); ++i) {
            if (everyHost || (_sockets[i].revents & POLLIN))
                Service(_hosts[i]);
        }
        if (everyHost)
            lastServiceUs = now;
    }
    for (auto& client : _clients) {
        if (client.Peer)
            enet_peer_disconnect_now(
                client.Peer, static_cast<std::uint32_t>(DisconnectReason::ClientDisconnect));
    }
    for (ENetHost* host : _hosts) {
        enet_host_flush(host);
        enet_host_destroy(host);
    }
    _hosts.clear();
}

void ClientThread::Service(ENetHost* host) {
    ENetEvent event;
    int result = enet_host_service(host, &event, 0);
    while (result > 0) {
        Handle(event);
        result = enet_host_service(host, &event, 0);
    }
}

void ClientThread::WaitForTraffic(std::int64_t waitUs) {
    // poll reads the queues without their locks, which the server's sends into them take.
    const timespec wait{0, static_cast<long>(std::max<std::int64_t>(0, waitUs) * 1000)};
    if (ppoll(_sockets.data(), _sockets.size(), &wait, nullptr) <= 0) {
        for (pollfd& socket : _sockets)
            socket.revents = 0;
    }
}

void ClientThread::Connect(SimClient& client) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, _server.Host.c_str());
    address.port = _server.Port;
    // The bare relay groups peers by the connect data: room number + 1.
    const auto data = _options.Relay ? static_cast<enet_uint32>(client.Room + 1) : 0;
    client.Peer = enet_host_connect(_endpointHost, &address, 2, data);
    if (!client.Peer) {
        Fail(client, "cannot connect");
        return;
    }
    client.Peer->data = &client;
    client.Now = SimClient::State::ConnectingMaster;
    ++_inFlight;
}

void ClientThread::Fail(SimClient& client, const std::string& why) {
    if (client.Now == SimClient::State::Gone)
        return;
    ++_result.Failures[why];
    if (client.Now != SimClient::State::InRoom) {
        --_inFlight;
        ++_shared.Failed;
    } else {
        ++_result.Disconnects;
    }
    client.Now = SimClient::State::Gone;
    client.Peer = nullptr;
}

void ClientThread::Joined(SimClient& client) {
    client.Now = SimClient::State::InRoom;
    --_inFlight;
    ++_shared.Joined;
    ++_shared.RoomMembers[client.Room];
}

void ClientThread::Send(ENetPeer* peer, const std::vector<std::uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}

void ClientThread::SendEvent(SimClient& client, std::int64_t now) {
    // 31 bits of microseconds; the receiver restores the rest (a run may outlast 35 min).
    const auto sendUs = static_cast<std::int32_t>(now & 0x7FFFFFFF);
    ValueArray payload{Value(std::int32_t{client.Index}), Value(client.Seq++), Value(sendUs),
                       Value(std::string())};
    std::vector<std::uint8_t> bytes;
    {
        Writer probe(MessageId::RaiseEvent);
        probe.Int(LoadEventCode).IntList({}).AnyValue(Value(payload));
        bytes = probe.Bytes();
    }
    // Pad the string so every event has the same size on the wire.
    const std::size_t pad = bytes.size() < EventBytes ? EventBytes - bytes.size() : 0;
    payload[3] = Value(std::string(pad, 'x'));
    Writer event(MessageId::RaiseEvent);
    event.Int(LoadEventCode).IntList({}).AnyValue(Value(payload));
    Send(client.Peer, event.Bytes());
    const std::int64_t start = _shared.WindowStartUs.load();
    const std::int64_t end = _shared.WindowEndUs.load();
    if (start > 0 && now >= start && now < end) {
        ++_result.SentInWindow;
        _result.ExpectedInWindow += _shared.RoomMembers[client.Room].load() - 1;
    }
}

void ClientThread::Received(const std::uint8_t* data, std::size_t size, enet_uint8 channel) {
    // Through the room server an event arrives as Event; through the relay as sent.
    const bool relayed = _options.Relay;
    Reader message({data, size}, relayed ? Sender::Client : Sender::Server,
                   static_cast<Channel>(channel));
    if (!message.Ok())
        return;
    if (message.Id() != (relayed ? MessageId::RaiseEvent : MessageId::Event))
        return;
    message.Int();
    if (relayed) {
        message.IntList();
    } else {
        message.Int();
    }
    const Value payload = message.AnyValue();
    const auto* values = payload.Get<ValueArray>();
    if (!values || values->size() < 3)
        return;
    const std::int64_t now = NowUs(_shared.Origin);
    const std::int64_t sentUs = now - ((now - (*values)[2].GetOr<std::int32_t>(0)) & 0x7FFFFFFF);
    ++_result.ReceivedTotal;
    const std::int64_t start = _shared.WindowStartUs.load();
    const std::int64_t end = _shared.WindowEndUs.load();
    if (start > 0 && sentUs >= start && sentUs < end) {
        ++_result.ReceivedInWindow;
        _result.LatencyUs.push_back(
            static_cast<std::uint32_t>(std::max<std::int64_t>(0, now - sentUs)));
    }
}

void ClientThread::Handle(ENetEvent& event) {
    auto* client = static_cast<SimClient*>(event.peer->data);
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (!client)
                return;
            if (_options.Relay) {
                Joined(*client);
            } else if (client->Now == SimClient::State::ConnectingMaster) {
                Writer hello(MessageId::Hello);
                hello.Int(ProtocolVersion).String("load");
                Send(event.peer, hello.Bytes());
                Writer join(MessageId::JoinOrCreate);
                join.String("load_" + std::to_string(client->Room))
                    .Int(PlayersPerRoom)
                    .Bool(true)
                    .String("load")
                    .Bool(false);
                Send(event.peer, join.Bytes());
                client->Now = SimClient::State::WaitRedirect;
            } else if (client->Now == SimClient::State::ConnectingWorker) {
                Writer enter(MessageId::Enter);
                enter.String(client->Ticket);
                Send(event.peer, enter.Bytes());
                client->Now = SimClient::State::WaitJoined;
            }
            return;
        case ENET_EVENT_TYPE_RECEIVE: {
            const std::uint8_t* data = event.packet->data;
            const std::size_t size = event.packet->dataLength;
            if (client && client->Now == SimClient::State::InRoom) {
                Received(data, size, event.channelID);
            } else if (client) {
                Joining(*client, event.peer, data, size);
            }
            enet_packet_destroy(event.packet);
            return;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            if (client)
                Fail(*client, "disconnected, reason " + std::to_string(event.data));
            return;
        case ENET_EVENT_TYPE_NONE:
            return;
    }
}

void ClientThread::Joining(SimClient& client, ENetPeer* peer, const std::uint8_t* data,
                           std::size_t size) {
    Reader message({data, size}, Sender::Server, Channel::Reliable);
    if (!message.Ok())
        return;
    if (message.Id() == MessageId::JoinRedirect) {
        const std::string host = message.String();
        const auto port = static_cast<std::uint16_t>(message.Int());
        client.Ticket = message.String();
        peer->data = nullptr;
        enet_peer_disconnect_later(peer, static_cast<std::uint32_t>(DisconnectReason::Redirected));
        const std::string workerHost = host.empty() ? _server.Host : host;
        ENetAddress address{};
        enet_address_set_host_ip(&address, workerHost.c_str());
        address.port = port;
        ENetHost* from = WorkerHost(workerHost, port);
        client.Peer = from ? enet_host_connect(from, &address, 2, 0) : nullptr;
        if (!client.Peer) {
            Fail(client, "cannot connect");
            return;
        }
        client.Peer->data = &client;
        client.Now = SimClient::State::ConnectingWorker;
    } else if (message.Id() == MessageId::JoinFailed) {
        const int code = message.Int();
        enet_peer_disconnect(peer, 0);
        peer->data = nullptr;
        Fail(client, "join failed " + std::to_string(code));
    } else if (message.Id() == MessageId::Joined) {
        Joined(client);
    }
}

}  // namespace BumperLoad
