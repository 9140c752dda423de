#include "protocol/rooms/Writer.h"

#include "base/Assert.h"

namespace Protocol::Rooms {

Writer::Writer(MessageId id) : _spec(Describe(id)), _packer(_buffer) {
    _buffer.Bytes.reserve(64);
    _buffer.Bytes.push_back(static_cast<std::uint8_t>(id));
    _packer.pack_array(static_cast<std::uint32_t>(_spec.Fields.size()));
}

void Writer::Expect(FieldKind kind) {
    BUMPER_ASSERT(_written < _spec.Fields.size(), "Writer: more fields than the message has");
    BUMPER_ASSERT(_spec.Fields[_written].Kind == kind, "Writer: field of the wrong kind");
    ++_written;
}

Writer& Writer::Int(std::int64_t value) {
    Expect(FieldKind::Int);
    _packer.pack_int64(value);
    return *this;
}

Writer& Writer::Bool(bool value) {
    Expect(FieldKind::Bool);
    value ? _packer.pack_true() : _packer.pack_false();
    return *this;
}

Writer& Writer::String(std::string_view value) {
    Expect(FieldKind::String);
    _packer.pack_str(static_cast<std::uint32_t>(value.size()));
    _packer.pack_str_body(value.data(), static_cast<std::uint32_t>(value.size()));
    return *this;
}

Writer& Writer::Vector(const Float3& value) {
    Expect(FieldKind::Vector);
    ValueCodec::PackVector(_packer, value);
    return *this;
}

Writer& Writer::IntList(std::span<const std::int32_t> values) {
    Expect(FieldKind::IntList);
    _packer.pack_array(static_cast<std::uint32_t>(values.size()));
    for (std::int32_t value : values)
        _packer.pack_int32(value);
    return *this;
}

Writer& Writer::AnyValue(const Value& value) {
    Expect(FieldKind::Value);
    ValueCodec::Pack(_packer, value);
    return *this;
}

Writer& Writer::Table(const Properties& table) {
    Expect(FieldKind::Properties);
    ValueCodec::PackTable(_packer, table);
    return *this;
}

Writer& Writer::Raw(const msgpack::object& field, FieldKind kind) {
    Expect(kind);
    ValueCodec::PackObject(_packer, field);
    return *this;
}

const std::vector<std::uint8_t>& Writer::Bytes() const {
    BUMPER_ASSERT(_written == _spec.Fields.size(), "Writer: message has unwritten fields");
    return _buffer.Bytes;
}

}  // namespace Protocol::Rooms
