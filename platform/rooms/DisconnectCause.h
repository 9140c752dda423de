#pragma once

namespace Platform::Rooms {

/// Why a connection to the room service failed or ended.
enum class DisconnectCause {
    None,
    DisconnectByClient,  // Disconnect() was called
    ServerShutdown,
    MaxCcuReached,      // the service's limit of concurrent users is reached
    RateLimited,        // this client kept sending faster than its budget
    ProtocolMismatch,   // client and server speak different protocol versions
    ServerTimeout,      // the server stopped answering
    ServerUnreachable,  // no answer to the connection attempt
    InvalidSettings,    // the address or game version in the settings is not usable
    BackgroundTimeout,  // Service() was not called for longer than the background time-out
    Refused,            // the server closed the connection for another reason
};

/// A short English name of the cause, for logs.
const char* ToString(DisconnectCause cause);

}  // namespace Platform::Rooms
