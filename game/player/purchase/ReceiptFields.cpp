/*
 * Reads JSON fields with checks for the receipt parsers. The first problem is kept and stops later
 * reads from touching their outputs, so a caller can read several fields in a row and test Good
 * once at the end.
 */
#include "game/player/purchase/ReceiptFields.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "protocol/json/BoundedJson.h"

namespace CoreEngine::Scripts::Modules::Purchase {

bool ReceiptFields::ParseObject(const std::string& text, nlohmann::json& out, std::string& problem,
                                const std::string& what) {
    if (!Protocol::Json::Parse(text, out) || !out.is_object()) {
        problem = what + " is not a JSON object";
        return false;
    }
    return true;
}

// Returns null for a missing field and also once a problem is stored, so the text reported is that
// of the first failure, such as "receipt has no Store".
const nlohmann::json* ReceiptFields::Field(const char* name) {
    if (!_problem.empty())
        return nullptr;
    auto it = _object.find(name);
    if (it == _object.end()) {
        _problem = _what + " has no " + name;
        return nullptr;
    }
    // Points into the object the reader holds by reference, so that object must outlive the
    // reader.
    return &*it;
}

void ReceiptFields::Text(const char* name, std::string& out) {
    if (const auto* field = Field(name)) {
        if (field->is_string())
            out = field->get<std::string>();
        else
            _problem = _what + "." + name + " is not a text";
    }
}

void ReceiptFields::Int64(const char* name, std::int64_t& out) {
    if (const auto* field = Field(name)) {
        // A value written as 5.0 is refused too, as the library stores it as a floating-point
        // number.
        if (field->is_number_integer())
            out = field->get<std::int64_t>();
        else
            _problem = _what + "." + name + " is not a whole number";
    }
}

void ReceiptFields::Int(const char* name, int& out) {
    std::int64_t wide = 0;
    Int64(name, wide);
    if (!Good())
        return;
    // With a 32-bit int, 3000000000 passes Int64 but exceeds 2147483647, so it becomes a problem
    // instead of a wrapped number.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        _problem = _what + "." + name + " is out of range";
    else
        out = static_cast<int>(wide);
}

}  // namespace CoreEngine::Scripts::Modules::Purchase
