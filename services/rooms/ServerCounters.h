#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace Services::Rooms {

/// Counters of one room server, shared by its threads (relaxed atomics: they are statistics).
struct ServerCounters {
    std::atomic<std::int64_t> Ccu{0};  // users admitted and not yet gone
    std::atomic<std::int64_t> Rooms{0};
    std::atomic<std::int64_t> Players{0};
    std::atomic<std::uint64_t> Connections{0};
    std::atomic<std::uint64_t> CcuRefused{0};
    std::atomic<std::uint64_t> AddressRefused{0};  // over the connections of one address
    std::atomic<std::uint64_t> IdleDropped{0};     // idle at the endpoint while seats ran short
    std::atomic<std::uint64_t> MessagesIn{0};
    std::atomic<std::uint64_t> MessagesOut{0};
    std::atomic<std::uint64_t> BytesIn{0};
    std::atomic<std::uint64_t> EventsRelayed{0};
    std::atomic<std::uint64_t> Malformed{0};
    std::atomic<std::uint64_t> Oversized{0};
    std::atomic<std::uint64_t> Refused{0};  // well-formed but not allowed (someone else's object)
    std::atomic<std::uint64_t> RateLimitDisconnects{0};
    std::atomic<std::uint64_t> UnreliableThinned{0};
    std::atomic<std::uint64_t> JoinsFailed{0};
    std::atomic<std::uint64_t> TicketsExpired{0};
    std::atomic<std::uint64_t> Timeouts{0};
    std::atomic<std::uint64_t> BotSeatsTaken{0};  // bots that made way for a player

    /// Plain-text lines "bumper_rooms_<name> <value>", one per counter.
    std::string ToText() const;
};

}  // namespace Services::Rooms
