#pragma once

#include <cstdint>

#include "protocol/rooms/Value.h"

namespace Protocol::Rooms {

/// The limits of Values counted on the Values themselves, before any is encoded; the MessagePack
/// form and the checks on received objects are in ValueMsgpack.h.
class ValueCodec {
public:
    /// Elements of a value counted the way a received value is checked (the value itself
    /// included).
    static std::uint32_t CountNodes(const Value& value);
    /// Whether a whole table, once merged, would still pass as one Properties field.
    static bool FitsTable(const Properties& table);
};

}  // namespace Protocol::Rooms
