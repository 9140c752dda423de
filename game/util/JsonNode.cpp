/*
 * Turns JSON text into a tree of JsonNode values. The nlohmann parser reports each value, key and
 * bracket as an event, and the builder places it in the tree using a stack of the containers still
 * open. An event that returns false stops the parser, and the reason waits in the builder until
 * Parse turns it into an error result. The remaining methods describe a finished node for
 * messages.
 */
#include "game/util/JsonNode.h"

#include <charconv>
#include <exception>

#include <nlohmann/json.hpp>

namespace CoreEngine::Scripts::Utils {

namespace {

// Builds the tree from parser events. The parser itself keeps no recursion, so the depth limit
// here is what keeps the tree (and every recursive walk over it) shallow.
class TreeBuilder {
public:
    using json = nlohmann::json;

    explicit TreeBuilder(int maxDepth) : _maxDepth(maxDepth) {}

    bool null() { return Put(JsonNode{}); }
    bool boolean(bool value) {
        JsonNode node;
        node.Type = JsonNode::Kind::Bool;
        node.Bool = value;
        return Put(std::move(node));
    }
    // Keeps the rule that Integer holds only negative numbers, so readers can rely on the kind for
    // the sign. For example, "-0" arrives here as 0 and is stored as Unsigned 0.
    bool number_integer(json::number_integer_t value) {
        JsonNode node;
        if (value >= 0) {
            node.Type = JsonNode::Kind::Unsigned;
            node.Unsigned = static_cast<std::uint64_t>(value);
        } else {
            node.Type = JsonNode::Kind::Integer;
            node.Integer = value;
        }
        return Put(std::move(node));
    }
    bool number_unsigned(json::number_unsigned_t value) {
        JsonNode node;
        node.Type = JsonNode::Kind::Unsigned;
        node.Unsigned = value;
        return Put(std::move(node));
    }
    // Whole numbers too big for 64 bits also arrive here. The source spelling is dropped, so
    // NumberText later formats the stored double.
    bool number_float(json::number_float_t value, const std::string&) {
        JsonNode node;
        node.Type = JsonNode::Kind::Float;
        node.Float = value;
        return Put(std::move(node));
    }
    bool string(std::string& value) {
        JsonNode node;
        node.Type = JsonNode::Kind::String;
        // The parser passes its own buffer by reference so that it can be moved from, which saves
        // a copy.
        node.Text = std::move(value);
        return Put(std::move(node));
    }
    // The parser's event interface requires this method, though JSON text has no binary values.
    bool binary(json::binary_t&) {
        _error = "binary values are not JSON";
        return false;
    }
    bool start_object(std::size_t) { return Open(JsonNode::Kind::Object); }
    bool key(std::string& name) {
        // The null value is a placeholder that Slot hands to the next event. Names are not
        // compared, so {"a":1,"a":2} gives two members.
        _stack.back()->Members.push_back({std::move(name), JsonNode{}});
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(JsonNode::Kind::Array); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        _error = ex.what();
        // "[json.exception.parse_error.101] parse error at ..." reads better without the prefix.
        if (auto end = _error.find("] ");
            _error.rfind("[json.exception", 0) == 0 && end != std::string::npos) {
            // Skips the closing bracket and the space after it, so the message starts at "parse
            // error at".
            _error.erase(0, end + 2);
        }
        return false;
    }

    JsonNode& Root() { return _root; }
    const std::string& ErrorText() const { return _error; }

private:
    // The slot that the next value fills: the root, a new array item, or the pending member.
    JsonNode* Slot() {
        // An empty stack means that no container is open, so the value is the document itself.
        if (_stack.empty())
            return &_root;
        JsonNode* top = _stack.back();
        if (top->Type == JsonNode::Kind::Array)
            return &top->Items.emplace_back();
        // In an object a key event has always come first, so the last member is the one still
        // waiting for its value.
        return &top->Members.back().Value;
    }
    bool Put(JsonNode node) {
        *Slot() = std::move(node);
        return true;
    }
    bool Open(JsonNode::Kind kind) {
        // Tested before the slot is taken. With a limit of 2, "[[1]]" passes, while a third "["
        // finds two open containers and fails.
        if (static_cast<int>(_stack.size()) >= _maxDepth) {
            _error = "nested deeper than " + std::to_string(_maxDepth) + " levels";
            return false;
        }
        JsonNode* slot = Slot();
        slot->Type = kind;
        // Only the innermost open container grows, so pointers to the outer ones stay valid.
        _stack.push_back(slot);
        return true;
    }
    bool Close() {
        _stack.pop_back();
        return true;
    }

    int _maxDepth;
    JsonNode _root;
    // These point into _root, so the builder must stay where it is while parsing runs.
    std::vector<JsonNode*> _stack;
    std::string _error;
};

}  // namespace

Platform::Result<JsonNode> JsonNode::Parse(std::string_view text, int maxDepth) {
    TreeBuilder builder(maxDepth);
    bool ok = false;
    try {
        // The parser also rejects text left over after the first complete value.
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& ex) {
        return Platform::Error{std::string("unreadable JSON: ") + ex.what()};
    }
    if (!ok) {
        const std::string& why = builder.ErrorText();
        return Platform::Error{"unreadable JSON: " +
                               (why.empty() ? std::string("parse error") : why)};
    }
    // Root returns a reference to a member, so without the move the whole tree would be copied.
    return std::move(builder.Root());
}

const char* JsonNode::KindName() const {
    switch (Type) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "a bool";
        case Kind::Integer:
        case Kind::Unsigned:
        case Kind::Float:
            return "a number";
        case Kind::String:
            return "a string";
        case Kind::Array:
            return "an array";
        case Kind::Object:
            return "an object";
    }
    // Reached only if Type holds a number outside the enum.
    return "a value";
}

std::string JsonNode::NumberText() const {
    switch (Type) {
        case Kind::Integer:
            return std::to_string(Integer);
        case Kind::Unsigned:
            return std::to_string(Unsigned);
        case Kind::Float: {
            // The shortest form of a double takes at most 24 characters, so the buffer is large
            // enough and the result code needs no check.
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, Float);
            return std::string(buffer, result.ptr);
        }
        default:
            return {};
    }
}

}  // namespace CoreEngine::Scripts::Utils
