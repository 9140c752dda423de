#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CoreEngine::Scripts::Utils {

/// Writes compact JSON (no insignificant white space) into a string, value by value. The caller
/// keeps the nesting right; the writer only places commas and colons.
class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    /// The name of the next member of the open object.
    void Key(std::string_view name);

    void Null();
    void Bool(bool value);
    void Integer(std::int64_t value);
    void Unsigned(std::uint64_t value);
    /// The shortest text that reads back to the same float. NaN and the infinities, which JSON
    /// cannot hold, are written as the strings "NaN", "Infinity" and "-Infinity".
    void Float(float value);
    /// A JSON string; bytes that are not UTF-8 become U+FFFD, so the output always parses.
    void String(std::string_view value);

    /// The text written so far; the writer is empty afterwards.
    std::string Take();

private:
    void BeforeValue();

    std::string _out;
    std::vector<bool> _hasItems;  // one entry per open container
    bool _afterKey = false;
};

}  // namespace CoreEngine::Scripts::Utils
