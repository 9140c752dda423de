#pragma once

#include <cstdint>
#include <msgpack.hpp>
#include <span>
#include <string>
#include <vector>

#include "protocol/rooms/MessageCatalog.h"
#include "protocol/rooms/Value.h"

namespace Protocol::Rooms {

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
    const msgpack::object& Raw();

    /// Marks the message bad for a reason the catalogue cannot see (a handler's own check).
    void Fail(std::string why);

private:
    const msgpack::object* Next(FieldKind kind);
    bool CheckField(const FieldSpec& field, const msgpack::object& object);

    MessageId _id = MessageId::Count;
    const MessageSpec* _spec = nullptr;
    msgpack::object_handle _handle;
    const msgpack::object* _fields = nullptr;
    std::size_t _next = 0;
    std::string _error;
};

}  // namespace Protocol::Rooms
