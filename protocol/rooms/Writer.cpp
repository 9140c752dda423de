#include "protocol/rooms/Writer.h"

#include "base/Assert.h"

namespace Protocol::Rooms {

Writer::Writer(MessageId id) : _spec(Describe(id)), _packer(_buffer) {
    _buffer.Bytes.reserve(64);
    _buffer.Bytes.push_back(static_cast<std::uint8_t>(id));
    _packer.pack_array(static_cast<std::uint32_t>(_spec.Fields.size()));
}

bool Writer::Expect(FieldKind kind) {
    if (_broken)
        return false;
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
    _packer.pack_int64(value);
    return *this;
}

Writer& Writer::Bool(bool value) {
    if (!Expect(FieldKind::Bool))
        return *this;
    value ? _packer.pack_true() : _packer.pack_false();
    return *this;
}

Writer& Writer::String(std::string_view value) {
    if (!Expect(FieldKind::String))
        return *this;
    _packer.pack_str(static_cast<std::uint32_t>(value.size()));
    _packer.pack_str_body(value.data(), static_cast<std::uint32_t>(value.size()));
    return *this;
}

Writer& Writer::Vector(const Float3& value) {
    if (!Expect(FieldKind::Vector))
        return *this;
    ValueCodec::PackVector(_packer, value);
    return *this;
}

Writer& Writer::IntList(std::span<const std::int32_t> values) {
    if (!Expect(FieldKind::IntList))
        return *this;
    _packer.pack_array(static_cast<std::uint32_t>(values.size()));
    for (std::int32_t value : values)
        _packer.pack_int32(value);
    return *this;
}

Writer& Writer::AnyValue(const Value& value) {
    if (!Expect(FieldKind::Value))
        return *this;
    ValueCodec::Pack(_packer, value);
    return *this;
}

Writer& Writer::Table(const Properties& table) {
    if (!Expect(FieldKind::Properties))
        return *this;
    ValueCodec::PackTable(_packer, table);
    return *this;
}

Writer& Writer::Raw(const msgpack::object& field, FieldKind kind) {
    if (!Expect(kind))
        return *this;
    ValueCodec::PackObject(_packer, field);
    return *this;
}

const std::vector<std::uint8_t>& Writer::Bytes() const {
    static const std::vector<std::uint8_t> none;
    if (!BUMPER_CHECK(!_broken && _written == _spec.Fields.size(),
                      "Writer: message has unwritten or wrong fields"))
        return none;
    return _buffer.Bytes;
}

}  // namespace Protocol::Rooms
