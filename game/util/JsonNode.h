#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace CoreEngine::Scripts::Utils {

/// One value of a parsed JSON text. Objects keep every member in document order, repeated names
/// included, so a reader can apply them one after another.
class JsonNode {
public:
    enum class Kind { Null, Bool, Integer, Unsigned, Float, String, Array, Object };
    struct Member;

    /// Deepest nesting of arrays and objects that Parse accepts.
    static constexpr int MaxDepth = 64;

    /// Parses one complete JSON text. Bad syntax, bad UTF-8, numbers beyond a double and nesting
    /// deeper than maxDepth end in an error naming the problem; never throws.
    static Platform::Result<JsonNode> Parse(std::string_view text, int maxDepth = MaxDepth);

    /// "null", "a bool", "a number", "a string", "an array" or "an object", for messages.
    const char* KindName() const;
    bool IsNumber() const {
        return Type == Kind::Integer || Type == Kind::Unsigned || Type == Kind::Float;
    }
    /// The number as written, for messages ("1e+300", "-5").
    std::string NumberText() const;

    Kind Type = Kind::Null;
    bool Bool = false;
    std::int64_t Integer = 0;    // Kind::Integer: a negative whole number
    std::uint64_t Unsigned = 0;  // Kind::Unsigned: a whole number from 0
    double Float = 0;            // Kind::Float: written with a fraction or exponent, or too big
    std::string Text;            // Kind::String
    std::vector<JsonNode> Items;
    std::vector<Member> Members;
};

struct JsonNode::Member {
    std::string Name;
    JsonNode Value;
};

}  // namespace CoreEngine::Scripts::Utils
