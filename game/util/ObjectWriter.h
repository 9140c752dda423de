#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/util/JsonWriter.h"
#include "game/util/ObjectReader.h"
#include "game/util/TypeTag.h"

namespace CoreEngine::Scripts::Utils {

/// Writes objects in the document form: every object of a class starts with "_type" and then
/// has one member per field in declaration order, every field written; a wrapper is
/// {"_type","Value"}; lists are plain arrays, ordered maps plain objects.
class ObjectWriter {
public:
    /// Writes any supported value (see ObjectReader::Read for the kinds).
    template <typename T>
    void Write(const T& value) {
        if constexpr (Reflectable<T>) {
            WriteClass(value);
        } else if constexpr (Detail::IsNotifiable<T>::value) {
            using V = typename T::ValueType;
            _json.BeginObject();
            _json.Key("_type");
            _json.String(TypeTag::Make(TypeTag::WrapperName<V>()));
            _json.Key("Value");
            Write(value.Value());
            _json.EndObject();
        } else if constexpr (Detail::IsOrderedMap<T>::value) {
            _json.BeginObject();
            for (const auto& [name, item] : value) {
                _json.Key(name);
                Write(item);
            }
            _json.EndObject();
        } else if constexpr (Detail::IsVector<T>::value) {
            _json.BeginArray();
            for (const auto& item : value)
                Write(static_cast<const typename T::value_type&>(item));
            _json.EndArray();
        } else if constexpr (Detail::IsSharedPtr<T>::value) {
            if (value) {
                value->WriteObject(*this);
            } else {
                _json.Null();
            }
        } else if constexpr (std::is_same_v<T, bool>) {
            _json.Bool(value);
        } else if constexpr (std::is_same_v<T, float>) {
            _json.Float(value);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            _json.Integer(value);
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            _json.Unsigned(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            _json.String(value);
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (value) {
                _json.String(*value);
            } else {
                _json.Null();
            }
        } else if constexpr (std::is_enum_v<T>) {
            _json.Integer(static_cast<std::int64_t>(value));
        } else {
            static_assert(sizeof(T) == 0, "this type cannot be written to a document");
        }
    }

    /// Writes an object of class T: its tag, then its fields.
    template <typename T>
    void WriteClass(const T& value) {
        _json.BeginObject();
        _json.Key("_type");
        _json.String(TypeTag::Make(TypeTag::DottedName<T>()));
        T::Reflect(value, [this](std::string_view name, const auto& field) {
            _json.Key(name);
            Write(field);
        });
        _json.EndObject();
    }

    /// The text written so far.
    std::string Take() { return _json.Take(); }

private:
    JsonWriter _json;
};

}  // namespace CoreEngine::Scripts::Utils
