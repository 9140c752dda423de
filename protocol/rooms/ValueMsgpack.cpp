/*
 * Converts between Values and MessagePack, and checks received objects. Check and CheckTable walk
 * an object through CheckNode and give a reason on failure; Decode and DecodeTable then build the
 * Value, calling each other for nested maps. Decoding reports no errors, it clamps or falls back
 * to null, so run the check first wherever bad input must be refused. Pack writes a Value, while
 * PackObject writes a received object back without decoding it; both send floats through the
 * PackFloat helpers.
 */
#include "protocol/rooms/ValueMsgpack.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "protocol/rooms/MessageCatalog.h"

namespace Protocol::Rooms {

namespace {

// Writes the lowest byte first by shifting, so the result does not depend on the host's byte
// order: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
void PutFloat(char* out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

float GetFloat(const char* in) {
    std::uint32_t bits = 0;
    // The cast to an unsigned byte comes first because char may be signed: 0x80 would otherwise
    // widen to 0xFFFFFF80 and spoil the higher bytes.
    for (int i = 0; i < 4; ++i)
        bits |= std::uint32_t{static_cast<std::uint8_t>(in[i])} << (8 * i);
    return std::bit_cast<float>(bits);
}

// The size is part of the test, so the reads at offsets 0, 4 and 8 stay inside the payload.
bool IsVector(const msgpack::object& object) {
    return object.type == msgpack::type::EXT && object.via.ext.type() == Float3ExtType &&
           object.via.ext.size == 12;
}

// `nodes` is one counter for the whole tree, while `depth` belongs to the current branch. The root
// has depth 0, so a number inside eight nested arrays sits at depth 8 and passes; inside nine it
// is refused. The first failure ends the walk and its reason is kept.
bool CheckNode(const msgpack::object& object, int depth, std::uint32_t& nodes, std::string& why) {
    // Counted before comparing: an array of 1023 numbers makes exactly 1024 nodes and passes, one
    // more number fails.
    if (++nodes > MaxValueNodes) {
        why = "value has too many elements";
        return false;
    }
    if (depth > MaxValueDepth) {
        why = "value nested too deep";
        return false;
    }
    switch (object.type) {
        case msgpack::type::NIL:
        case msgpack::type::BOOLEAN:
            return true;
        case msgpack::type::POSITIVE_INTEGER:
            // 2147483647 passes and 2147483648 does not, which lets Decode store the number as an
            // int32 unchanged.
            if (object.via.u64 > std::uint64_t{std::numeric_limits<std::int32_t>::max()}) {
                why = "integer outside 32 bits";
                return false;
            }
            return true;
        case msgpack::type::NEGATIVE_INTEGER:
            if (object.via.i64 < std::numeric_limits<std::int32_t>::min()) {
                why = "integer outside 32 bits";
                return false;
            }
            return true;
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            // msgpack keeps both float widths in f64. The second test is for doubles such as
            // 1e300, which are finite but too large for the float that Decode makes of them; NaN
            // is caught by the first, since it compares false with everything.
            if (!std::isfinite(object.via.f64) ||
                std::fabs(object.via.f64) > std::numeric_limits<float>::max()) {
                why = "float not finite";
                return false;
            }
            return true;
        case msgpack::type::STR:
            if (object.via.str.size > MaxValueStringBytes) {
                why = "string too long";
                return false;
            }
            return true;
        case msgpack::type::EXT:
            if (IsVector(object)) {
                if (!ValueMsgpack::CheckVector(object)) {
                    why = "vector not finite";
                    return false;
                }
                return true;
            }
            // An extension with the vector's type but another size also gets here, and is refused
            // below.
            if (object.via.ext.type() == ByteExtType && object.via.ext.size == 1)
                return true;
            why = "unknown extension type";
            return false;
        case msgpack::type::ARRAY:
            for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
                if (!CheckNode(object.via.array.ptr[i], depth + 1, nodes, why))
                    return false;
            }
            return true;
        case msgpack::type::MAP:
            for (std::uint32_t i = 0; i < object.via.map.size; ++i) {
                // Keys are checked here but not counted as nodes, in line with
                // ValueCodec::CountNodes. Repeated keys are let through, and each of their values
                // counts.
                const auto& entry = object.via.map.ptr[i];
                if (entry.key.type != msgpack::type::STR || entry.key.via.str.size == 0 ||
                    entry.key.via.str.size > MaxKeyBytes) {
                    why = "map key is not a short string";
                    return false;
                }
                if (!CheckNode(entry.val, depth + 1, nodes, why))
                    return false;
            }
            return true;
        default:
            // Binary data, among others, ends here.
            why = "type not allowed in a value";
            return false;
    }
}

// msgpack's pack_float and pack_double write a whole-valued float as an integer, which would
// arrive as an int32 (or be refused past 32 bits): floats go out in their own formats, always.
// A msgpack float: its format byte, then the value's bits, most significant byte first.
template <typename Bits>
void PackFloatBits(Packer& packer, unsigned char format, Bits bits) {
    char bytes[1 + sizeof(Bits)] = {static_cast<char>(format)};
    // MessagePack wants the highest byte first, the reverse of PutFloat: 1.0f goes out as CA 3F 80
    // 00 00.
    for (std::size_t i = 0; i < sizeof(Bits); ++i)
        bytes[1 + i] = static_cast<char>(bits >> (8 * (sizeof(Bits) - 1 - i)));
    packer.pack_bin_body(bytes, sizeof bytes);  // raw bytes, no header of its own
}

void PackFloat32(Packer& packer, float value) {
    PackFloatBits(packer, 0xca, std::bit_cast<std::uint32_t>(value));
}

void PackFloat64(Packer& packer, double value) {
    PackFloatBits(packer, 0xcb, std::bit_cast<std::uint64_t>(value));
}

}  // namespace

// Recurses into arrays and maps itself, because handing a whole container to packer.pack would
// send the floats inside it through msgpack's own float packing.
void ValueMsgpack::PackObject(Packer& packer, const msgpack::object& object) {
    switch (object.type) {
        case msgpack::type::FLOAT32:
            // Nothing is lost by narrowing: the double was widened from a 32-bit float when it was
            // unpacked.
            PackFloat32(packer, static_cast<float>(object.via.f64));
            return;
        case msgpack::type::FLOAT64:
            PackFloat64(packer, object.via.f64);
            return;
        case msgpack::type::ARRAY:
            packer.pack_array(object.via.array.size);
            for (std::uint32_t i = 0; i < object.via.array.size; ++i)
                PackObject(packer, object.via.array.ptr[i]);
            return;
        case msgpack::type::MAP:
            packer.pack_map(object.via.map.size);
            for (std::uint32_t i = 0; i < object.via.map.size; ++i) {
                PackObject(packer, object.via.map.ptr[i].key);
                PackObject(packer, object.via.map.ptr[i].val);
            }
            return;
        default:
            packer.pack(object);
            return;
    }
}

// The header with size and type has to precede the 12 payload bytes. (1, 2, 0) gives 00 00 80 3F,
// 00 00 00 40, 00 00 00 00, the layout GetFloat reads back.
void ValueMsgpack::PackVector(Packer& packer, const Float3& value) {
    char data[12];
    PutFloat(data, value.X);
    PutFloat(data + 4, value.Y);
    PutFloat(data + 8, value.Z);
    packer.pack_ext(sizeof data, Float3ExtType);
    packer.pack_ext_body(data, sizeof data);
}

void ValueMsgpack::PackTable(Packer& packer, const Properties& table) {
    // The header announces the number of entries, so exactly that many key and value pairs must
    // follow; skipping one in the loop would make the reader take later data for table entries.
    packer.pack_map(static_cast<std::uint32_t>(table.size()));
    for (const auto& [key, entry] : table) {
        packer.pack_str(static_cast<std::uint32_t>(key.size()));
        packer.pack_str_body(key.data(), static_cast<std::uint32_t>(key.size()));
        Pack(packer, entry);
    }
}

// Applies no limits of its own: a value that is too deep or too large is packed all the same and
// fails only when it is checked on arrival.
void ValueMsgpack::Pack(Packer& packer, const Value& value) {
    std::visit(
        [&packer](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                packer.pack_nil();
            } else if constexpr (std::is_same_v<T, bool>) {
                item ? packer.pack_true() : packer.pack_false();
            } else if constexpr (std::is_same_v<T, std::uint8_t>) {
                const char byte = static_cast<char>(item);
                // MessagePack integers do not keep their source type, so a byte sent as a plain
                // number would come back as an int32. The extension type preserves the difference.
                packer.pack_ext(1, ByteExtType);
                packer.pack_ext_body(&byte, 1);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                packer.pack_int32(item);
            } else if constexpr (std::is_same_v<T, float>) {
                PackFloat32(packer, item);
            } else if constexpr (std::is_same_v<T, std::string>) {
                packer.pack_str(static_cast<std::uint32_t>(item.size()));
                packer.pack_str_body(item.data(), static_cast<std::uint32_t>(item.size()));
            } else if constexpr (std::is_same_v<T, Float3>) {
                PackVector(packer, item);
            } else if constexpr (std::is_same_v<T, ValueArray>) {
                packer.pack_array(static_cast<std::uint32_t>(item.size()));
                for (const auto& element : item)
                    Pack(packer, element);
            } else {
                PackTable(packer, item);
            }
        },
        value.Data());
}

// Each call starts a new node count, so the limit applies to one field, not to the whole message.
bool ValueMsgpack::Check(const msgpack::object& object, std::string& why) {
    std::uint32_t nodes = 0;
    return CheckNode(object, 0, nodes, why);
}

bool ValueMsgpack::CheckTable(const msgpack::object& object, std::uint32_t maxEntries,
                              std::string& why) {
    if (object.type != msgpack::type::MAP) {
        why = "not a table";
        return false;
    }
    // Tested before the walk, so an oversized table is refused without visiting its entries. An
    // empty table passes.
    if (object.via.map.size > maxEntries) {
        why = "table has too many entries";
        return false;
    }
    // The table is itself the first node, at depth 0, so its values start at depth 1.
    return Check(object, why);
}

bool ValueMsgpack::CheckVector(const msgpack::object& object) {
    if (!IsVector(object))
        return false;
    const char* data = object.via.ext.data();
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(GetFloat(data + 4 * i)))
            return false;
    }
    return true;
}

// Gives a zero vector for an object of another type or size. Finiteness is not tested here; that
// is CheckVector's part.
Float3 ValueMsgpack::DecodeVector(const msgpack::object& object) {
    if (!IsVector(object))
        return {};
    const char* data = object.via.ext.data();
    return {GetFloat(data), GetFloat(data + 4), GetFloat(data + 8)};
}

Properties ValueMsgpack::DecodeTable(const msgpack::object& object) {
    Properties table;
    if (object.type != msgpack::type::MAP)
        return table;
    for (std::uint32_t i = 0; i < object.via.map.size; ++i) {
        const auto& entry = object.via.map.ptr[i];
        if (entry.key.type != msgpack::type::STR)
            continue;
        // The last of several equal keys wins: a packed map with a = 1 and then a = 2 decodes to a
        // = 2.
        table.insert_or_assign(std::string(entry.key.via.str.ptr, entry.key.via.str.size),
                               Decode(entry.val));
    }
    return table;
}

// Has no way to report failure: integers beyond 32 bits are clamped, so 2147483648 becomes
// 2147483647, and unknown extensions become null. Neither happens to an object that has passed
// Check.
Value ValueMsgpack::Decode(const msgpack::object& object) {
    switch (object.type) {
        case msgpack::type::BOOLEAN:
            return Value(object.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
            return Value(static_cast<std::int32_t>(
                std::min<std::uint64_t>(object.via.u64, std::numeric_limits<std::int32_t>::max())));
        case msgpack::type::NEGATIVE_INTEGER:
            return Value(static_cast<std::int32_t>(
                std::max<std::int64_t>(object.via.i64, std::numeric_limits<std::int32_t>::min())));
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            // A 64-bit float is rounded to the nearest float here, so a decoded value may differ
            // slightly from the one sent; relaying through PackObject keeps the full width.
            return Value(static_cast<float>(object.via.f64));
        case msgpack::type::STR:
            return Value(std::string(object.via.str.ptr, object.via.str.size));
        case msgpack::type::EXT:
            if (IsVector(object))
                return Value(DecodeVector(object));
            if (object.via.ext.type() == ByteExtType && object.via.ext.size == 1) {
                return Value(static_cast<std::uint8_t>(object.via.ext.data()[0]));
            }
            return Value();
        case msgpack::type::ARRAY: {
            ValueArray array;
            array.reserve(object.via.array.size);
            for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
                array.push_back(Decode(object.via.array.ptr[i]));
            }
            return Value(std::move(array));
        }
        case msgpack::type::MAP:
            return Value(DecodeTable(object));
        // Nil takes this path too, and a default Value is null.
        default:
            return Value();
    }
}

}  // namespace Protocol::Rooms
