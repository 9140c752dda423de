#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/rooms/ByteBuffer.h"
#include "protocol/rooms/MessageCatalog.h"
#include "protocol/rooms/Value.h"

namespace Protocol::Rooms {

class RawField;

/// Builds one packet: the id byte, then a MessagePack array of the message's fields. Fields are
/// written in catalogue order; writing a field of the wrong kind or too few fields is a
/// programmer error.
class Writer {
public:
    explicit Writer(MessageId id);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Writer& Int(std::int64_t value);
    Writer& Bool(bool value);
    Writer& String(std::string_view value);
    Writer& Vector(const Float3& value);
    Writer& IntList(std::span<const std::int32_t> values);
    Writer& AnyValue(const Value& value);
    Writer& Table(const Properties& table);
    /// Copies a field as a Reader received it (a relayed payload is never decoded).
    Writer& Raw(const RawField& field, FieldKind kind);

    /// The finished packet. Owned by the writer: copy it before the writer goes. Empty, which
    /// every reader refuses, when the fields did not match the message (a release build).
    const std::vector<std::uint8_t>& Bytes() const;

private:
    // False, and nothing more is written, once a field does not match the message.
    bool Expect(FieldKind kind);

    const MessageSpec& _spec;
    std::size_t _written = 0;
    bool _broken = false;
    ByteBuffer _buffer;
};

}  // namespace Protocol::Rooms
