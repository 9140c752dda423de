#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace Protocol::Rooms {

/// Version of the message set below; a peer that speaks another one is refused at hello.
inline constexpr std::int32_t ProtocolVersion = 2;

/// ENet channels: every message names the channels it may travel on.
enum class Channel : std::uint8_t {
    Reliable = 0,    // reliable and ordered: everything that must arrive
    Unreliable = 1,  // unreliable and sequenced: state sync, unreliable events
    Count
};

/// Which side sends a message; a message from the wrong side is malformed.
enum class Sender : std::uint8_t { Client, Server };

/// Message ids: the first byte of every packet. Values are part of the wire format.
enum class MessageId : std::uint8_t {
    // client to matchmaking endpoint
    Hello = 0,
    JoinOrCreate = 1,
    // matchmaking endpoint to client
    Welcome = 2,
    JoinRedirect = 3,
    JoinFailed = 4,
    // client to game-server worker
    Enter = 5,
    // worker to client: the join sequence, then room traffic
    RoomState = 6,
    PlayerPresent = 7,
    Joined = 8,
    PlayerEntered = 9,
    PlayerLeft = 10,
    MasterSwitched = 11,
    RaiseEvent = 12,
    Event = 13,
    SetRoomProperties = 14,
    RoomPropertiesChanged = 15,
    SetPlayerProperties = 16,
    PlayerPropertiesChanged = 17,
    Instantiate = 18,
    Instantiated = 19,
    DestroyObject = 20,
    ObjectDestroyed = 21,
    SendState = 22,
    ObjectState = 23,
    Count
};

enum class FieldKind : std::uint8_t {
    Int,  // a whole number in [Min, Max]
    Bool,
    String,      // UTF-8 bytes, length in [Min, Max]
    Vector,      // a Float3 of finite floats
    IntList,     // up to MaxCount whole numbers, each in [Min, Max]
    Value,       // any Value within the value limits below
    Properties,  // a map of string keys (length 1..MaxKeyBytes) to Values
};

struct FieldSpec {
    std::string_view Name;
    FieldKind Kind;
    std::int64_t Min = 0;
    std::int64_t Max = 0;
    std::uint32_t MaxCount = 0;
};

struct MessageSpec {
    MessageId Id;
    std::string_view Name;
    Sender From;
    bool Reliable;    // may travel on the reliable channel
    bool Unreliable;  // may travel on the unreliable channel
    std::span<const FieldSpec> Fields;
};

/// Largest message a server accepts by default; clients refuse to send larger ones.
inline constexpr std::size_t DefaultMaxMessageBytes = 4096;

/// Limits of one Value field: nesting depth, nodes in total, bytes of one string.
inline constexpr int MaxValueDepth = 8;
inline constexpr std::uint32_t MaxValueNodes = 1024;
inline constexpr std::uint32_t MaxValueStringBytes = 1024;
inline constexpr std::uint32_t MaxKeyBytes = 64;
/// Entries of one properties table: of a message, and of a room's or player's whole table.
inline constexpr std::uint32_t MaxTableEntries = 256;

/// Actor numbers run from 1; each actor owns the view ids [actor * ViewIdsPerActor + 1,
/// (actor + 1) * ViewIdsPerActor), so view ids stay unique in a room without asking the server.
inline constexpr std::int32_t ViewIdsPerActor = 1'000'000;
inline constexpr std::int32_t MaxActorNumber = 2146;

/// MessagePack extension types of Values.
inline constexpr std::int8_t Float3ExtType = 1;
inline constexpr std::int8_t ByteExtType = 2;

/// The message's description, or null for an id outside the catalogue.
const MessageSpec* FindMessage(std::uint8_t id);
const MessageSpec& Describe(MessageId id);

/// Reasons carried by an ENet disconnect (its 32-bit data word).
enum class DisconnectReason : std::uint32_t {
    None = 0,
    LeaveRoom = 1,         // client leaves its room and goes back to the matchmaking endpoint
    ClientDisconnect = 2,  // client ends its session
    Redirected = 3,        // client moved to a game-server worker
    ServerShutdown = 4,
    CcuLimit = 5,     // the server's limit of concurrent users is reached
    RateLimited = 6,  // the peer kept exceeding its message budget
    ProtocolMismatch = 7,
    TicketRefused = 8,  // unknown or expired join ticket
    HandshakeTimeout = 9,
    SeatTaken = 10,  // a bot's seat went to a player who found the room full
    Count
};

/// Codes of a failed join, answered in JoinFailed.
enum class JoinFailedCode : std::int32_t {
    InvalidRequest = -2,
    InternalError = -1,
    GameFull = 32765,
    GameClosed = 32764,
    AlreadyJoining = 32763,
    NotReady = 32762,
    WorkerUnreachable = 32761,
    TicketRefused = 32760,
};

}  // namespace Protocol::Rooms
