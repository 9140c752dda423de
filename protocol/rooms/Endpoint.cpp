/*
 * Splits "HOST:PORT" text into an Endpoint, or returns nothing when the text does not fit.
 */
#include "protocol/rooms/Endpoint.h"

#include <charconv>

namespace Protocol::Rooms {

std::optional<Endpoint> Endpoint::Parse(std::string_view text) {
    // The last colon separates the port, so a host may contain colons itself: "::1:5055" gives
    // host "::1" and port 5055.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
        return {};
    const std::string_view portText = text.substr(colon + 1);
    unsigned port = 0;
    // from_chars takes no sign or leading space and stops at the first non-digit. Comparing `end`
    // with the end of the text therefore refuses "80x", and the range check refuses 70000 before
    // the cast could cut it to 16 bits.
    const auto [end, error] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc() || end != portText.data() + portText.size() || port > 65535)
        return {};
    return Endpoint{std::string(text.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

}  // namespace Protocol::Rooms
