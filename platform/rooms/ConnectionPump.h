#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/rooms/MessageCatalog.h"

namespace Platform::Rooms {

/// The room client's I/O thread: it owns one ENet host and keeps its connections ("links")
/// alive, acknowledged and pinged while the main thread is busy or the game is in the background.
/// Commands may be given from any thread; what happens comes back as plain events through Take().
/// It knows nothing of the room protocol.
class ConnectionPump {
public:
    enum class EventType { Connected, Received, Disconnected };
    /// How a link ended, as far as the pump can tell.
    enum class EndCause {
        Remote,       // the server disconnected it; Data holds its reason
        Closed,       // we asked for the disconnect and it completed
        Timeout,      // the peer went silent after it had connected
        Unreachable,  // never connected within the connect time-out
        BadAddress,
        Background,  // Service() was not called within the background time-out
    };
    struct Event {
        Event() = default;
        Event(EventType type, std::uint64_t link, EndCause cause = EndCause::Remote)
            : Type(type), Link(link), Cause(cause) {}
        EventType Type = EventType::Received;
        std::uint64_t Link = 0;
        EndCause Cause = EndCause::Remote;
        std::uint32_t Data = 0;
        Protocol::Rooms::Channel Channel = Protocol::Rooms::Channel::Reliable;
        std::vector<std::uint8_t> Bytes;
    };

    /// How a connected link fares, as ENet measures it on its reliable traffic and pings.
    struct LinkQuality {
        double RoundTripMs = 0;          // smoothed round trip, milliseconds
        double RoundTripVarianceMs = 0;  // its mean deviation, milliseconds
        double Loss = 0;  // share of reliable sends of the last 2 s that had to be sent again
                          // (lost one way or the other), 0 to 1
    };

    ConnectionPump();
    ~ConnectionPump();  // drops every link at once and joins the thread
    ConnectionPump(const ConnectionPump&) = delete;
    ConnectionPump& operator=(const ConnectionPump&) = delete;

    /// Starts connecting; returns the new link's id at once. Connected or Disconnected follows.
    /// A `greeting` goes out reliably the moment the link connects, in the same datagram as
    /// the acknowledgement of the server's answer: sent later, it could overtake that
    /// acknowledgement on a jittery link, be dropped by a server that is not connected yet and
    /// only come again after ENet's first resend time-out (half a second).
    std::uint64_t Connect(const std::string& host, std::uint16_t port, double timeoutSeconds,
                          std::vector<std::uint8_t> greeting = {});
    /// Queues bytes on a link; dropped if the link is gone by then.
    void Send(std::uint64_t link, Protocol::Rooms::Channel channel,
              std::vector<std::uint8_t> bytes);
    /// Disconnects gracefully after what was queued; Disconnected(Closed) follows.
    void Disconnect(std::uint64_t link, std::uint32_t reason);
    /// Everything that happened since the last call, in order. Main thread.
    std::vector<Event> Take();
    /// Says the main thread is alive; called from each Service().
    void Touch();
    /// Seconds without Touch() after which every link is closed (cause Background); at least
    /// MinBackgroundSeconds.
    void SetBackgroundTimeout(double seconds);
    /// The link's quality as last seen by the I/O thread; false while it is not connected.
    bool Quality(std::uint64_t link, LinkQuality& quality) const;

    /// A main thread that misses Touch() for less than this is busy (a slow frame, a scene
    /// build), not in the background, whatever the time-out: 0 must not drop a running game.
    static constexpr double MinBackgroundSeconds = 2.0;

private:
    struct Command {
        enum class Kind { Connect, Send, Disconnect };
        Command(Kind type, std::uint64_t link) : Type(type), Link(link) {}
        Kind Type;
        std::uint64_t Link = 0;
        std::string Host;
        std::uint16_t Port = 0;
        double Timeout = 0;
        std::uint32_t Reason = 0;
        Protocol::Rooms::Channel Channel = Protocol::Rooms::Channel::Reliable;
        std::vector<std::uint8_t> Bytes;
    };
    struct LinkState;

    void Run();
    void Execute(Command& command);
    void Emit(Event event);

    void PublishQuality();
    void Drop(const LinkState* link);

    mutable std::mutex _mutex;  // guards _commands, _events, _quality
    std::vector<Command> _commands;
    std::vector<Event> _events;
    std::map<std::uint64_t, LinkQuality> _quality;  // connected links only
    std::atomic<std::uint64_t> _nextLink{0};
    std::atomic<std::int64_t> _lastTouchMs;
    std::atomic<std::int64_t> _backgroundTimeoutMs{60'000};
    std::atomic<bool> _stop{false};
    std::vector<std::unique_ptr<LinkState>> _links;  // I/O thread only
    void* _host = nullptr;                           // ENetHost*, I/O thread only
    std::thread _thread;
};

}  // namespace Platform::Rooms
