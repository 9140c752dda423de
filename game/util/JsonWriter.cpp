/*
 * Appends JSON text piece by piece. A stack with one flag per open container tells whether the
 * next item needs a comma, and a separate flag marks a value that follows its key. Begin and End
 * calls must pair up, and a Key must be followed by one value.
 */
#include "game/util/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

namespace CoreEngine::Scripts::Utils {

void JsonWriter::BeforeValue() {
    // The key has already placed the comma. In {"a":1,"b":2} the comma comes from writing "b", and
    // 2 adds none.
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (!_hasItems.empty()) {
        if (_hasItems.back())
            _out += ',';
        _hasItems.back() = true;
    }
}

void JsonWriter::BeginObject() {
    BeforeValue();
    _out += '{';
    _hasItems.push_back(false);
}

void JsonWriter::EndObject() {
    _hasItems.pop_back();
    _out += '}';
}

void JsonWriter::BeginArray() {
    BeforeValue();
    _out += '[';
    _hasItems.push_back(false);
}

void JsonWriter::EndArray() {
    _hasItems.pop_back();
    _out += ']';
}

void JsonWriter::Key(std::string_view name) {
    String(name);
    _out += ':';
    // Set after the name is written; set earlier, the name itself would use up the flag and lose
    // its comma.
    _afterKey = true;
}

void JsonWriter::Null() {
    BeforeValue();
    _out += "null";
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    _out += value ? "true" : "false";
}

void JsonWriter::Integer(std::int64_t value) {
    BeforeValue();
    _out += std::to_string(value);
}

void JsonWriter::Unsigned(std::uint64_t value) {
    BeforeValue();
    _out += std::to_string(value);
}

void JsonWriter::Float(float value) {
    // These cases return before BeforeValue because String calls it; a second call would add an
    // extra comma.
    if (std::isnan(value))
        return String("NaN");
    if (std::isinf(value))
        return String(value > 0 ? "Infinity" : "-Infinity");
    BeforeValue();
    if (value == 0 && std::signbit(value)) {
        // "-0" would read back as the integer 0 and lose the sign.
        _out += "-0.0";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    _out.append(buffer, result.ptr);
}

void JsonWriter::String(std::string_view value) {
    BeforeValue();
    // The library adds the quotes and escapes; -1 asks for output without line breaks or
    // indentation.
    _out += nlohmann::json(std::string(value))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonWriter::Take() {
    // Forgets open containers too, so an unfinished document does not affect the next one.
    _hasItems.clear();
    _afterKey = false;
    return std::exchange(_out, {});
}

}  // namespace CoreEngine::Scripts::Utils
