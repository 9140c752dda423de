/*
 * Builds a packet in one buffer while checking it against the field list that Describe gives for
 * the id. The constructor writes the id and the array header. Each field method then asks Expect
 * whether its kind is next, and packs only if it is. The first mismatch marks the writer broken,
 * so later calls add nothing and Bytes yields an empty packet.
 */
#include "protocol/rooms/Writer.h"

#include "base/Assert.h"
#include "protocol/rooms/Reader.h"
#include "protocol/rooms/ValueMsgpack.h"

namespace Protocol::Rooms {

Writer::Writer(MessageId id) : _spec(Describe(id)) {
    _buffer.Bytes.reserve(64);
    _buffer.Bytes.push_back(static_cast<std::uint8_t>(id));
    // The header promises the full field count before a field exists, which is why Bytes insists
    // that exactly that many were written.
    Packer(_buffer).pack_array(static_cast<std::uint32_t>(_spec.Fields.size()));
}

bool Writer::Expect(FieldKind kind) {
    if (_broken)
        return false;
    // The bounds test comes first because the second test indexes Fields with the same position.
    if (!BUMPER_CHECK(_written < _spec.Fields.size(), "Writer: more fields than the message has") ||
        !BUMPER_CHECK(_spec.Fields[_written].Kind == kind, "Writer: field of the wrong kind")) {
        _broken = true;
        return false;
    }
    ++_written;
    return true;
}

Writer& Writer::Int(std::int64_t value) {
    if (!Expect(FieldKind::Int))
        return *this;
    Packer(_buffer).pack_int64(value);
    return *this;
}

Writer& Writer::Bool(bool value) {
    if (!Expect(FieldKind::Bool))
        return *this;
    Packer packer(_buffer);
    value ? packer.pack_true() : packer.pack_false();
    return *this;
}

Writer& Writer::String(std::string_view value) {
    if (!Expect(FieldKind::String))
        return *this;
    Packer packer(_buffer);
    packer.pack_str(static_cast<std::uint32_t>(value.size()));
    packer.pack_str_body(value.data(), static_cast<std::uint32_t>(value.size()));
    return *this;
}

Writer& Writer::Vector(const Float3& value) {
    if (!Expect(FieldKind::Vector))
        return *this;
    Packer packer(_buffer);
    ValueMsgpack::PackVector(packer, value);
    return *this;
}

// The nested array counts as one field of the message, however many numbers it holds; an empty
// span still writes an array of length 0.
Writer& Writer::IntList(std::span<const std::int32_t> values) {
    if (!Expect(FieldKind::IntList))
        return *this;
    Packer packer(_buffer);
    packer.pack_array(static_cast<std::uint32_t>(values.size()));
    for (std::int32_t value : values)
        packer.pack_int32(value);
    return *this;
}

Writer& Writer::AnyValue(const Value& value) {
    if (!Expect(FieldKind::Value))
        return *this;
    Packer packer(_buffer);
    ValueMsgpack::Pack(packer, value);
    return *this;
}

Writer& Writer::Table(const Properties& table) {
    if (!Expect(FieldKind::Properties))
        return *this;
    Packer packer(_buffer);
    ValueMsgpack::PackTable(packer, table);
    return *this;
}

// The bytes are appended unparsed, so only the kind the caller names is checked against the
// message.
Writer& Writer::Raw(const RawField& field, FieldKind kind) {
    if (!Expect(kind))
        return *this;
    field.AppendTo(_buffer);
    return *this;
}

const std::vector<std::uint8_t>& Writer::Bytes() const {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<std::uint8_t> none;
    if (!BUMPER_CHECK(!_broken && _written == _spec.Fields.size(),
                      "Writer: message has unwritten or wrong fields"))
        return none;
    return _buffer.Bytes;
}

}  // namespace Protocol::Rooms
