#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "protocol/backend/ErrorCode.h"

namespace Protocol::Backend {

/// Reads typed members out of one JSON object with a sticky error: the first missing or
/// mistyped member is remembered, later reads do nothing, and Finish reports it. Bad bodies
/// from a peer never throw out of here.
class JsonFields {
public:
    /// `object` must outlive the reader; `context` names the object in the report ("body").
    JsonFields(const nlohmann::json& object, std::string_view context);

    void String(const char* name, std::string& out, bool required = true);
    void Bool(const char* name, bool& out, bool required = true);
    void Int64(const char* name, std::int64_t& out, bool required = true);
    void StringList(const char* name, std::vector<std::string>& out, bool required = true);
    void StringMap(const char* name, std::map<std::string, std::string>& out, bool required = true);
    void Int64Map(const char* name, std::map<std::string, std::int64_t>& out, bool required = true);
    /// The raw member, for nested arrays of records; null when absent and not required.
    const nlohmann::json* Array(const char* name, bool required = true);
    /// The raw member, for a nested object; null when absent and not required.
    const nlohmann::json* Object(const char* name, bool required = true);

    /// Marks a failure found by the caller (e.g. in a nested record).
    void Fail(std::string detail);
    bool Good() const { return _error.empty(); }
    /// The InvalidRequest report of the first failure; call only when !Good().
    ErrorReport Report() const;

private:
    const nlohmann::json* Find(const char* name, bool required);
    const nlohmann::json* WrongType(const char* name);

    const nlohmann::json& _object;
    std::string _context;
    std::string _error;
};

}  // namespace Protocol::Backend
