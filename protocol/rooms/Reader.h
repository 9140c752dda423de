#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "protocol/rooms/ByteBuffer.h"
#include "protocol/rooms/MessageCatalog.h"
#include "protocol/rooms/Value.h"

namespace Protocol::Rooms {

class Reader;

/// One field kept as received, for relaying without decoding (Writer::Raw). Points into its
/// reader: valid while the reader lives.
class RawField {
public:
    /// Appends the field in MessagePack as it came (floats keep their width); nil when the
    /// reader had no field left to give.
    void AppendTo(ByteBuffer& out) const;

private:
    friend class Reader;
    RawField(const Reader* reader, std::size_t index) : _reader(reader), _index(index) {}

    const Reader* _reader;
    std::size_t _index;
};

/// Reads one packet from a peer. The constructor checks the whole message against the
/// catalogue (id, sending side, channel, field count, every field's kind and range), so bad bytes
/// never reach a handler. The error flag is sticky: once set, every read returns an empty value
/// and Ok() stays false. Fields are read in catalogue order.
class Reader {
public:
    /// `packet` is only read during the call; the reader keeps its own copy of what it needs.
    Reader(std::span<const std::uint8_t> packet, Sender from, Channel channel);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();

    bool Ok() const { return _error.empty(); }
    /// What was wrong, naming the message and field; empty when Ok().
    const std::string& Error() const { return _error; }
    /// The message id; meaningful when the first byte named a known message.
    MessageId Id() const { return _id; }
    const MessageSpec* Spec() const { return _spec; }

    std::int32_t Int();
    bool Bool();
    std::string String();
    Float3 Vector();
    std::vector<std::int32_t> IntList();
    Value AnyValue();
    Properties Table();
    /// The next field as received, for relaying without decoding. Valid while the reader lives.
    RawField Raw();

    /// Marks the message bad for a reason the catalogue cannot see (a handler's own check).
    void Fail(std::string why);

private:
    friend class RawField;
    struct Body;  // the decoded MessagePack body; only the units that speak MessagePack see it

    // Steps past the next field when it is of `kind`; false (and the error set) when not.
    bool Next(FieldKind kind);

    MessageId _id = MessageId::Count;
    const MessageSpec* _spec = nullptr;
    std::unique_ptr<Body> _body;  // set once the header checks pass
    std::size_t _next = 0;
    std::string _error;
};

}  // namespace Protocol::Rooms
