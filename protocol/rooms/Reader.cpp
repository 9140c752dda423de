/*
 * Checks a packet against the message catalogue, then hands out its fields in order. The
 * constructor finds the message by the first byte, unpacks the rest and runs CheckField on each
 * entry; _body is set only when all of them pass. The typed getters walk the same array with _next
 * and decode without reporting kind or range errors again, because the constructor has settled
 * those. They share _error: once it is set, they return before touching _body, which may be null.
 */
#include "protocol/rooms/Reader.h"

#include <cmath>
#include <exception>

#include "protocol/rooms/ValueMsgpack.h"

namespace Protocol::Rooms {

namespace {

const msgpack::object Nil{};

// Bounds for the parser itself, before any field is looked at: nothing a peer sends can make it
// allocate more than a small multiple of the packet.
const msgpack::unpack_limit ParseLimit(/*array*/ MaxValueNodes, /*map*/ MaxValueNodes,
                                       /*str*/ MaxValueStringBytes, /*bin*/ 0, /*ext*/ 16,
                                       /*depth*/ MaxValueDepth + 2);

// msgpack keeps non-negative numbers in u64 and negative ones in i64, so both types have to be
// read. Values from 2^63 up are refused because they do not fit the signed result. Floats are
// refused even when whole, and `out` is left alone on failure.
bool ReadInt(const msgpack::object& object, std::int64_t& out) {
    if (object.type == msgpack::type::POSITIVE_INTEGER) {
        if (object.via.u64 > static_cast<std::uint64_t>(INT64_MAX))
            return false;
        out = static_cast<std::int64_t>(object.via.u64);
        return true;
    }
    if (object.type == msgpack::type::NEGATIVE_INTEGER) {
        out = object.via.i64;
        return true;
    }
    return false;
}

// Checks one field against its spec; on failure `error` names the message and the field.
bool CheckField(const MessageSpec& spec, const FieldSpec& field, const msgpack::object& object,
                std::string& error) {
    // Returns false so that a check can be written as `passed || fail(why)`, which sets the error
    // only when the check fails.
    const auto fail = [&](const std::string& why) {
        error = std::string(spec.Name) + "." + std::string(field.Name) + ": " + why;
        return false;
    };
    switch (field.Kind) {
        case FieldKind::Int: {
            std::int64_t value = 0;
            if (!ReadInt(object, value))
                return fail("not an integer");
            if (value < field.Min || value > field.Max)
                return fail("out of range");
            return true;
        }
        case FieldKind::Bool:
            return object.type == msgpack::type::BOOLEAN || fail("not a boolean");
        case FieldKind::String:
            if (object.type != msgpack::type::STR)
                return fail("not a string");
            if (object.via.str.size < field.Min || object.via.str.size > field.Max) {
                return fail("length out of range");
            }
            return true;
        case FieldKind::Vector:
            return ValueMsgpack::CheckVector(object) || fail("not a vector of finite floats");
        case FieldKind::IntList:
            if (object.type != msgpack::type::ARRAY)
                return fail("not a list");
            // Min and Max bound the entries of a list, not its length, so an empty list passes.
            if (object.via.array.size > field.MaxCount)
                return fail("list too long");
            for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
                std::int64_t value = 0;
                if (!ReadInt(object.via.array.ptr[i], value))
                    return fail("not an integer");
                if (value < field.Min || value > field.Max)
                    return fail("entry out of range");
            }
            return true;
        case FieldKind::Value: {
            std::string why;
            return ValueMsgpack::Check(object, why) || fail(why);
        }
        case FieldKind::Properties: {
            std::string why;
            return ValueMsgpack::CheckTable(object, field.MaxCount, why) || fail(why);
        }
    }
    // Reached only by a Kind that has no case above: the message is refused rather than let
    // through unchecked.
    return fail("unknown field kind");
}

}  // namespace

// Handle owns the memory that Fields points into, so the two have to live and die together.
struct Reader::Body {
    msgpack::object_handle Handle;
    const msgpack::object* Fields = nullptr;  // the body's array, one per field of the message
};

Reader::Reader(std::span<const std::uint8_t> packet, Sender from, Channel channel) {
    if (packet.empty()) {
        _error = "empty packet";
        return;
    }
    _spec = FindMessage(packet[0]);
    if (!_spec) {
        _error = "unknown message id " + std::to_string(packet[0]);
        return;
    }
    // Set before the remaining checks, so Id() still names the message when one of them refuses
    // it.
    _id = _spec->Id;
    const std::string name(_spec->Name);
    if (_spec->From != from) {
        _error = name + ": sent by the wrong side";
        return;
    }
    if ((channel == Channel::Reliable && !_spec->Reliable) ||
        (channel == Channel::Unreliable && !_spec->Unreliable) || channel >= Channel::Count) {
        _error = name + ": on the wrong channel";
        return;
    }
    auto body = std::make_unique<Body>();
    try {
        std::size_t offset = 0;
        // The id byte is skipped, so offset counts from the body: in a 10-byte packet the body
        // must end at offset 9. With no reference function given, msgpack copies string and
        // extension bytes into the handle, so the packet need not outlive the constructor. A
        // truncated body throws and ends up in the catch below.
        body->Handle = msgpack::unpack(reinterpret_cast<const char*>(packet.data()) + 1,
                                       packet.size() - 1, offset, nullptr, nullptr, ParseLimit);
        if (offset != packet.size() - 1) {
            _error = name + ": bytes after the body";
            return;
        }
    } catch (const std::exception& e) {
        _error = name + ": bad MessagePack body (" + e.what() + ")";
        return;
    }
    const msgpack::object& array = body->Handle.get();
    // The count must match exactly, so a message without fields still carries an empty array.
    if (array.type != msgpack::type::ARRAY || array.via.array.size != _spec->Fields.size()) {
        _error = name + ": expected " + std::to_string(_spec->Fields.size()) + " fields";
        return;
    }
    body->Fields = array.via.array.ptr;
    for (std::size_t i = 0; i < _spec->Fields.size(); ++i) {
        if (!CheckField(*_spec, _spec->Fields[i], body->Fields[i], _error))
            return;
    }
    // Only the pointer moves, not the Body, so Fields stays valid.
    _body = std::move(body);
}

// Defined here because destroying _body needs the complete Body type.
Reader::~Reader() = default;

// Advances only on success, so callers read entry _next - 1: the first good call moves _next from
// 0 to 1 and its caller takes entry 0. On a wrong kind _next stays put, but the error is set and
// ends all further reads.
bool Reader::Next(FieldKind kind) {
    if (!Ok())
        return false;
    if (_next >= _spec->Fields.size() || _spec->Fields[_next].Kind != kind) {
        _error = std::string(_spec->Name) + ": read past or across its fields";
        return false;
    }
    ++_next;
    return true;
}

std::int32_t Reader::Int() {
    std::int64_t value = 0;
    if (!Next(FieldKind::Int) || !ReadInt(_body->Fields[_next - 1], value))
        return 0;
    return static_cast<std::int32_t>(value);  // every Int field's range fits 32 bits
}

bool Reader::Bool() {
    // The && matters: when Next fails, _body may be null.
    return Next(FieldKind::Bool) && _body->Fields[_next - 1].via.boolean;
}

std::string Reader::String() {
    if (!Next(FieldKind::String))
        return {};
    const auto& text = _body->Fields[_next - 1].via.str;
    return std::string(text.ptr, text.size);
}

Float3 Reader::Vector() {
    return Next(FieldKind::Vector) ? ValueMsgpack::DecodeVector(_body->Fields[_next - 1])
                                   : Float3{};
}

std::vector<std::int32_t> Reader::IntList() {
    std::vector<std::int32_t> values;
    if (!Next(FieldKind::IntList))
        return values;
    const auto& list = _body->Fields[_next - 1].via.array;
    values.reserve(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        std::int64_t value = 0;
        // The result can be ignored, since the constructor has already read each entry this way.
        ReadInt(list.ptr[i], value);
        values.push_back(static_cast<std::int32_t>(value));
    }
    return values;
}

Value Reader::AnyValue() {
    return Next(FieldKind::Value) ? ValueMsgpack::Decode(_body->Fields[_next - 1]) : Value();
}

Properties Reader::Table() {
    return Next(FieldKind::Properties) ? ValueMsgpack::DecodeTable(_body->Fields[_next - 1])
                                       : Properties();
}

// Accepts a field of whatever kind and shares _next with the typed getters, so raw and decoded
// reads can be mixed in one message.
RawField Reader::Raw() {
    if (!Ok() || _next >= _spec->Fields.size()) {
        if (Ok())
            _error = std::string(_spec->Name) + ": read past its fields";
        return RawField(nullptr, 0);
    }
    return RawField(this, _next++);
}

// A non-null _reader implies a body, because Raw passes itself only while Ok(). A later Fail does
// not stop the field from being appended.
void RawField::AppendTo(ByteBuffer& out) const {
    Packer packer(out);
    ValueMsgpack::PackObject(packer, _reader ? _reader->_body->Fields[_index] : Nil);
}

// Keeps the first error, so a follow-on failure cannot hide the original cause.
void Reader::Fail(std::string why) {
    if (Ok())
        _error = (_spec ? std::string(_spec->Name) + ": " : std::string()) + why;
}

}  // namespace Protocol::Rooms
