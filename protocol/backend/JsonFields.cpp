/*
 * Copies typed members of one JSON object into the caller's variables and turns the first problem
 * into an InvalidRequest report. The reads go through Find, which gives up at once when an error
 * is already held, so a caller can list its reads in a row and check Good at the end. A member
 * that is absent, null or of the wrong type leaves the caller's variable untouched, so its earlier
 * value acts as the default.
 */
#include "protocol/backend/JsonFields.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace Protocol::Backend {

// The object is kept by reference, the context as a copy. A body that is an array or a number
// fails right here, and Find then does not search it.
JsonFields::JsonFields(const nlohmann::json& object, std::string_view context)
    : _object(object), _context(context) {
    if (!_object.is_object())
        _error = _context + " is not a JSON object";
}

void JsonFields::Fail(std::string detail) {
    if (_error.empty())
        _error = std::move(detail);
}

ErrorReport JsonFields::Report() const {
    return MakeError(ErrorCode::InvalidRequest, _error);
}

const nlohmann::json* JsonFields::Find(const char* name, bool required) {
    if (!_error.empty())
        return nullptr;
    auto it = _object.find(name);
    // An explicit null counts as absent: {"Name": null} fails a required read as missing and is
    // skipped by an optional one.
    if (it == _object.end() || it->is_null()) {
        if (required)
            Fail(_context + "." + name + " is missing");
        return nullptr;
    }
    return &*it;
}

void JsonFields::String(const char* name, std::string& out, bool required) {
    const auto* value = Find(name, required);
    if (!value)
        return;
    if (!value->is_string())
        return Fail(_context + "." + name + " must be a string");
    out = value->get<std::string>();
}

void JsonFields::Bool(const char* name, bool& out, bool required) {
    const auto* value = Find(name, required);
    if (!value)
        return;
    if (!value->is_boolean())
        return Fail(_context + "." + name + " must be true or false");
    out = value->get<bool>();
}

namespace {
bool ReadInt64(const nlohmann::json& value, std::int64_t& out) {
    // is_number_integer is true for unsigned numbers as well, so they must be tested first.
    // Otherwise 9223372036854775808, one above the largest int64, would turn negative instead of
    // being refused. A number such as 1.0 is stored as floating point and falls through to false.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (value.is_number_integer()) {
        out = value.get<std::int64_t>();
        return true;
    }
    return false;
}
}  // namespace

void JsonFields::Int64(const char* name, std::int64_t& out, bool required) {
    const auto* value = Find(name, required);
    if (!value)
        return;
    if (!ReadInt64(*value, out))
        return Fail(_context + "." + name + " must be a whole number");
}

void JsonFields::StringList(const char* name, std::vector<std::string>& out, bool required) {
    const auto* value = Find(name, required);
    if (!value)
        return;
    if (!value->is_array())
        return Fail(_context + "." + name + " must be an array of strings");
    // Items gather in a local list so that a wrong one halfway leaves out unchanged. An empty
    // array is valid and empties out.
    std::vector<std::string> items;
    for (const auto& item : *value) {
        if (!item.is_string())
            return Fail(_context + "." + name + " must be an array of strings");
        items.push_back(item.get<std::string>());
    }
    out = std::move(items);
}

void JsonFields::StringMap(const char* name, std::map<std::string, std::string>& out,
                           bool required) {
    const auto* value = Find(name, required);
    if (!value)
        return;
    if (!value->is_object())
        return Fail(_context + "." + name + " must be an object of strings");
    // On success this map replaces the caller's entries rather than merging into them. A failure
    // names the key, as in "body.Data.color must be a string".
    std::map<std::string, std::string> items;
    for (const auto& [key, item] : value->items()) {
        if (!item.is_string())
            return Fail(_context + "." + name + "." + key + " must be a string");
        items.emplace(key, item.get<std::string>());
    }
    out = std::move(items);
}

void JsonFields::Int64Map(const char* name, std::map<std::string, std::int64_t>& out,
                          bool required) {
    const auto* value = Find(name, required);
    if (!value)
        return;
    if (!value->is_object())
        return Fail(_context + "." + name + " must be an object of numbers");
    std::map<std::string, std::int64_t> items;
    for (const auto& [key, item] : value->items()) {
        std::int64_t number = 0;
        if (!ReadInt64(item, number))
            return Fail(_context + "." + name + "." + key + " must be a whole number");
        items.emplace(key, number);
    }
    out = std::move(items);
}

// The pointer leads into the object given to the constructor. Null can also mean a failure, which
// Good tells apart from an optional member left out.
const nlohmann::json* JsonFields::Array(const char* name, bool required) {
    const auto* value = Find(name, required);
    return value && !value->is_array() ? WrongType(name) : value;
}

const nlohmann::json* JsonFields::Object(const char* name, bool required) {
    const auto* value = Find(name, required);
    return value && !value->is_object() ? WrongType(name) : value;
}

const nlohmann::json* JsonFields::WrongType(const char* name) {
    Fail(_context + "." + name + " has the wrong type");
    return nullptr;
}

}  // namespace Protocol::Backend
