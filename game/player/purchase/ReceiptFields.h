#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace CoreEngine::Scripts::Modules::Purchase {

/// Reads the named fields of one receipt object; the first that is missing or of the wrong
/// type is remembered for the error text.
class ReceiptFields {
public:
    ReceiptFields(const nlohmann::json& object, std::string what)
        : _object(object), _what(std::move(what)) {}

    /// Parses a JSON text that must hold an object; false (with Problem set) when it does not.
    static bool ParseObject(const std::string& text, nlohmann::json& out, std::string& problem,
                            const std::string& what);

    void Text(const char* name, std::string& out);
    void Int64(const char* name, std::int64_t& out);
    void Int(const char* name, int& out);
    bool Good() const { return _problem.empty(); }
    const std::string& Problem() const { return _problem; }

private:
    const nlohmann::json* Field(const char* name);

    const nlohmann::json& _object;
    std::string _what;
    std::string _problem;
};

}  // namespace CoreEngine::Scripts::Modules::Purchase
