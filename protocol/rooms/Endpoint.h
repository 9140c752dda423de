#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Protocol::Rooms {

/// A host and UDP port, written "HOST:PORT" on command lines and in settings.
struct Endpoint {
    std::string Host;
    std::uint16_t Port = 0;

    /// "HOST:PORT" with a port of 0 to 65535; nothing for any other text.
    static std::optional<Endpoint> Parse(std::string_view text);
    std::string ToString() const { return Host + ":" + std::to_string(Port); }
};

}  // namespace Protocol::Rooms
