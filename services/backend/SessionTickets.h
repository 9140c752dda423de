#pragma once

#include <string>
#include <string_view>

namespace Services::Backend {

/// Session tickets: 256 random bits shown to the client as 64 hex digits; the store keeps only
/// a digest, so a copy of the database lets no one log in.
class SessionTickets {
public:
    /// A fresh ticket from the system's secure random source.
    static std::string NewTicket();
    /// Whether the text has the form of a ticket (64 lowercase hex digits).
    static bool WellFormed(std::string_view ticket);
    /// The digest under which the store keeps a ticket (32 raw bytes).
    static std::string Hash(std::string_view ticket);
    /// The form under which the store keeps a custom id, the guest's permanent credential:
    /// its SHA-256 as 64 lowercase hex digits.
    static std::string CustomIdHash(std::string_view customId);
};

}  // namespace Services::Backend
