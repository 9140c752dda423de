/*
 * Parses JSON text into a tree while limiting how deep it may nest. The library's parser reports
 * each value to BoundedBuilder as it reads; the builder counts open arrays and objects and passes
 * the rest on to the library's tree builder. Returning false from a callback ends the parse, and
 * the reason is kept in the builder for Parse to hand out.
 */
#include "protocol/json/BoundedJson.h"

#include <nlohmann/json.hpp>

namespace Protocol::Json {
namespace {

using nlohmann::json;

// The library's own tree builder behind a depth count: a start past the limit stops the parse.
class BoundedBuilder {
public:
    // The tree is built in place in `root`, which must outlive the builder. The false tells the
    // library's builder not to throw on errors.
    BoundedBuilder(json& root, int maxDepth) : _dom(root, false), _maxDepth(maxDepth) {}

    bool null() { return _dom.null(); }
    bool boolean(bool value) { return _dom.boolean(value); }
    bool number_integer(json::number_integer_t value) { return _dom.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return _dom.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) {
        return _dom.number_float(value, text);
    }
    bool string(json::string_t& value) { return _dom.string(value); }
    // JSON text has no binary values, but the library's parser interface requires this callback.
    bool binary(json::binary_t& value) { return _dom.binary(value); }
    bool key(json::string_t& value) { return _dom.key(value); }
    // Enter runs first, and && skips the builder when it refuses, so the container that is too
    // deep is never created.
    bool start_object(std::size_t size) { return Enter() && _dom.start_object(size); }
    bool end_object() {
        // Closing gives the level back, so depth counts open containers and not their total:
        // [[],[]] reaches 2, not 3.
        --_depth;
        return _dom.end_object();
    }
    bool start_array(std::size_t size) { return Enter() && _dom.start_array(size); }
    bool end_array() {
        --_depth;
        return _dom.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) {
        // Copies the text, as the exception object is only lent for the call. Returning false
        // stops the parse without a throw.
        _problem = error.what();
        (void)position;
        (void)token;
        return false;
    }

    const std::string& Problem() const { return _problem; }

private:
    bool Enter() {
        // With a limit of 2, [[1]] passes, while the third bracket of [[[1]]] makes the count 3
        // and stops the parse. The library does not call parse_error after such a stop, so this
        // text stays the reported reason.
        if (++_depth <= _maxDepth)
            return true;
        _problem = "nesting deeper than " + std::to_string(_maxDepth);
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<json> _dom;
    int _maxDepth;
    int _depth = 0;
    std::string _problem;
};

}  // namespace

bool Parse(std::string_view text, json& out, std::string* problem, int maxDepth) {
    json root;
    BoundedBuilder builder(root, maxDepth);
    // By default sax_parse also demands that the text ends after the value, so "{} x" fails.
    const bool ok = json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok) {
        // The half-built root is dropped, and `out` gets the discarded mark in place of any
        // earlier value.
        out = json(json::value_t::discarded);
        if (problem)
            *problem = builder.Problem().empty() ? "not valid JSON" : builder.Problem();
        return false;
    }
    out = std::move(root);
    return true;
}

}  // namespace Protocol::Json
