/*
 * Holds the non-template half of the reader: checks on node kinds and type tags, number and text
 * conversion, and error messages. The templates in the header walk the document and call these for
 * single values, while scope objects keep the current JSON path. A value that does not fit ends in
 * Fail, which throws, so the conversions return only usable results.
 */
#include "game/util/ObjectReader.h"

#include <cmath>

namespace CoreEngine::Scripts::Utils {

// Joins the steps into text such as "$.items[2]: expected a number, got null". This must happen
// before the throw, since unwinding removes the steps from the path.
void ObjectReader::Fail(const std::string& problem) const {
    std::string text = "$";
    for (const auto& step : _path)
        text += step;
    text += ": ";
    text += problem;
    throw Failure(text);
}

std::string ObjectReader::Expected(std::string_view what, const JsonNode& node) {
    std::string text = "expected ";
    text += what;
    text += ", got ";
    text += node.IsNumber() ? "the number " + node.NumberText() : std::string(node.KindName());
    return text;
}

std::string ObjectReader::Printable(std::string_view text) {
    constexpr std::size_t Limit = 160;
    std::string out;
    // The limit counts input bytes, so escapes can make the result longer: one line feed becomes
    // the four characters \x0a.
    for (std::size_t i = 0; i < text.size() && i < Limit; ++i) {
        // Unsigned, because a signed char would make UTF-8 bytes from 0x80 up negative and have
        // them escaped as control characters.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += static_cast<char>(byte);
        }
    }
    if (text.size() > Limit)
        out += "...";
    return out;
}

void ObjectReader::ExpectObject(const JsonNode& node) const {
    if (node.Type != JsonNode::Kind::Object)
        Fail(Expected("an object", node));
}

// Looks at the first member only; null means untagged. The pointer refers into the node and is
// valid only as long as the node is.
const std::string* ObjectReader::FirstTag(const JsonNode& node) const {
    if (node.Members.empty() || node.Members.front().Name != "_type")
        return nullptr;
    const JsonNode& tag = node.Members.front().Value;
    if (tag.Type != JsonNode::Kind::String)
        Fail(Expected("a type tag string in \"_type\"", tag));
    return &tag.Text;
}

void ObjectReader::CheckTag(const JsonNode& node, const std::string& dottedName) const {
    const std::string* tag = FirstTag(node);
    // A tag is optional, so an untagged object is taken to be of the declared class.
    if (!tag)
        return;
    auto name = TypeTag::ClassName(*tag);
    if (!name || *name != dottedName) {
        Fail("type tag '" + Printable(*tag) + "' does not name " + dottedName);
    }
}

float ObjectReader::ReadFloat(const JsonNode& node) const {
    switch (node.Type) {
        case JsonNode::Kind::Integer:
            return static_cast<float>(node.Integer);
        case JsonNode::Kind::Unsigned:
            return static_cast<float>(node.Unsigned);
        case JsonNode::Kind::Float: {
            const float value = static_cast<float>(node.Float);
            // The parser yields finite doubles, so infinity here means that the value, for example
            // 1e39, lies outside the float range.
            if (std::isinf(value))
                Fail("the number " + node.NumberText() + " is too big for a float");
            return value;
        }
        case JsonNode::Kind::String:
            // How the writer keeps values that JSON numbers cannot hold.
            if (node.Text == "NaN")
                return NAN;
            if (node.Text == "Infinity")
                return INFINITY;
            if (node.Text == "-Infinity")
                return -INFINITY;
            // Other strings get the same error as the kinds that are not numbers.
            break;
        default:
            break;
    }
    Fail(Expected("a number", node));
}

std::int64_t ObjectReader::ReadWhole(const JsonNode& node, std::int64_t min,
                                     std::int64_t max) const {
    const std::string range =
        "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    switch (node.Type) {
        case JsonNode::Kind::Integer:
            if (node.Integer >= min && node.Integer <= max)
                return node.Integer;
            break;
        case JsonNode::Kind::Unsigned:
            // Only the upper bound is tested: callers pass a min of 0 or less, which an unsigned
            // value cannot fall below. The cast relies on max not being negative.
            if (node.Unsigned <= static_cast<std::uint64_t>(max)) {
                return static_cast<std::int64_t>(node.Unsigned);
            }
            break;
        case JsonNode::Kind::Float:
            // 3.0 is a whole number; the range check comes first so the cast stays defined.
            if (node.Float >= static_cast<double>(min) && node.Float <= static_cast<double>(max) &&
                std::trunc(node.Float) == node.Float) {
                return static_cast<std::int64_t>(node.Float);
            }
            break;
        default:
            break;
    }
    Fail(Expected(range, node));
}

// Null stays distinct from an empty string here; Read turns it into an empty one for plain string
// fields.
std::optional<std::string> ObjectReader::ReadText(const JsonNode& node) const {
    if (node.Type == JsonNode::Kind::Null)
        return std::nullopt;
    if (node.Type != JsonNode::Kind::String)
        Fail(Expected("a string or null", node));
    return node.Text;
}

}  // namespace CoreEngine::Scripts::Utils
