#pragma once

#include <msgpack.hpp>

#include <cstdint>
#include <string>

#include "protocol/rooms/ByteBuffer.h"
#include "protocol/rooms/Value.h"

namespace Protocol::Rooms {

using Packer = msgpack::packer<ByteBuffer>;

/// MessagePack form of Values, for the units that speak MessagePack: integers, floats, strings,
/// booleans, nil, arrays and maps with string keys as themselves; a byte as extension ByteExtType
/// (MessagePack keeps no integer width), a Float3 as extension Float3ExtType of three little-endian
/// floats.
class ValueMsgpack {
public:
    static void Pack(Packer& packer, const Value& value);
    static void PackVector(Packer& packer, const Float3& value);
    static void PackTable(Packer& packer, const Properties& table);
    /// Writes a received object back as it came: floats stay floats of their own width.
    static void PackObject(Packer& packer, const msgpack::object& object);

    /// Whether the object is a Value within the value limits; on failure `why` names the fault.
    static bool Check(const msgpack::object& object, std::string& why);
    /// Whether the object is a map of Values with string keys, at most maxEntries of them.
    static bool CheckTable(const msgpack::object& object, std::uint32_t maxEntries,
                           std::string& why);
    /// Whether the object is a Float3 of finite floats.
    static bool CheckVector(const msgpack::object& object);

    /// Decodes an object that passed Check (anything else gives what it can, never throws).
    static Value Decode(const msgpack::object& object);
    static Float3 DecodeVector(const msgpack::object& object);
    static Properties DecodeTable(const msgpack::object& object);
};

}  // namespace Protocol::Rooms
