#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Protocol::Rooms {

/// Three floats, the engine's vector on the wire (a registered MessagePack extension type).
struct Float3 {
    float X = 0;
    float Y = 0;
    float Z = 0;
    bool operator==(const Float3&) const = default;
};

class Value;
using ValueArray = std::vector<Value>;
using ValueMap = std::map<std::string, Value, std::less<>>;
/// A table of custom properties; a Null value removes its key when set.
using Properties = ValueMap;

/// One serializable value of the room service: what event payloads and custom properties carry.
/// A byte and a 32-bit integer stay distinct types across the wire.
class Value {
public:
    using Storage = std::variant<std::monostate, bool, std::uint8_t, std::int32_t, float,
                                 std::string, Float3, ValueArray, ValueMap>;

    Value() = default;
    Value(bool value) : _storage(value) {}
    Value(std::uint8_t value) : _storage(value) {}
    Value(std::int32_t value) : _storage(value) {}
    Value(float value) : _storage(value) {}
    Value(double value) : _storage(static_cast<float>(value)) {}
    Value(std::string value) : _storage(std::move(value)) {}
    Value(std::string_view value) : _storage(std::string(value)) {}
    Value(const char* value) : _storage(std::string(value)) {}
    Value(Float3 value) : _storage(value) {}
    Value(ValueArray value) : _storage(std::move(value)) {}
    Value(ValueMap value) : _storage(std::move(value)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(_storage); }
    template <typename T>
    bool Is() const {
        return std::holds_alternative<T>(_storage);
    }
    /// The value as T, or null when it holds another type. Transient: do not store.
    template <typename T>
    const T* Get() const {
        return std::get_if<T>(&_storage);
    }
    template <typename T>
    T* Get() {
        return std::get_if<T>(&_storage);
    }
    /// The value as T, or the fallback when it holds another type.
    template <typename T>
    T GetOr(T fallback) const {
        const T* value = Get<T>();
        return value ? *value : fallback;
    }

    const Storage& Data() const { return _storage; }
    bool operator==(const Value& other) const { return _storage == other._storage; }

    /// A short readable form for logs and test messages: [1, b7, "x", (1,2,0), {k: 2}].
    std::string ToString() const;

private:
    Storage _storage;
};

}  // namespace Protocol::Rooms
