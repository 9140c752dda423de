/*
 * Maps each disconnect cause to a fixed text for logs. The strings are literals, so the pointer
 * stays valid and must not be freed.
 */
#include "platform/rooms/DisconnectCause.h"

namespace Platform::Rooms {

const char* ToString(DisconnectCause cause) {
    // There is no default branch, so compilers that check enum switches can warn when a new cause
    // has no text here. A value outside the enum falls through to "unknown".
    switch (cause) {
        case DisconnectCause::None:
            return "none";
        case DisconnectCause::DisconnectByClient:
            return "disconnected by the client";
        case DisconnectCause::ServerShutdown:
            return "server shut down";
        case DisconnectCause::MaxCcuReached:
            return "limit of concurrent users reached";
        case DisconnectCause::RateLimited:
            return "sent faster than allowed";
        case DisconnectCause::ProtocolMismatch:
            return "protocol version mismatch";
        case DisconnectCause::ServerTimeout:
            return "server timed out";
        case DisconnectCause::ServerUnreachable:
            return "server unreachable";
        case DisconnectCause::InvalidSettings:
            return "invalid settings";
        case DisconnectCause::BackgroundTimeout:
            return "background time-out";
        case DisconnectCause::Refused:
            return "refused by the server";
    }
    return "unknown";
}

}  // namespace Platform::Rooms
