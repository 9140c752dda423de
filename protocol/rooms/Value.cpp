/*
 * Turns a Value into text by visiting its variant and recursing into arrays and maps. The text is
 * for people only: strings are not escaped, so it cannot be parsed back reliably.
 */
#include "protocol/rooms/Value.h"

#include <sstream>

namespace Protocol::Rooms {

namespace {

void Write(std::ostringstream& out, const Value& value) {
    std::visit(
        [&out](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out << "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (item ? "true" : "false");
            } else if constexpr (std::is_same_v<T, std::uint8_t>) {
                // Without the cast the stream would print a character; the prefix tells byte 7
                // (b7) from integer 7.
                out << 'b' << static_cast<int>(item);
            } else if constexpr (std::is_same_v<T, std::string>) {
                out << '"' << item << '"';
            } else if constexpr (std::is_same_v<T, Float3>) {
                out << '(' << item.X << ',' << item.Y << ',' << item.Z << ')';
            } else if constexpr (std::is_same_v<T, ValueArray>) {
                out << '[';
                for (std::size_t i = 0; i < item.size(); ++i) {
                    if (i)
                        out << ", ";
                    Write(out, item[i]);
                }
                out << ']';
            } else if constexpr (std::is_same_v<T, ValueMap>) {
                out << '{';
                bool first = true;
                // The map is sorted, so equal tables print their keys in the same order.
                for (const auto& [key, entry] : item) {
                    if (!first)
                        out << ", ";
                    first = false;
                    out << key << ": ";
                    Write(out, entry);
                }
                out << '}';
            } else {
                // Left for int32 and float, which can look alike: 1.0f prints as 1 under the
                // stream's default format.
                out << item;
            }
        },
        value.Data());
}

}  // namespace

std::string Value::ToString() const {
    std::ostringstream out;
    Write(out, *this);
    return out.str();
}

}  // namespace Protocol::Rooms
