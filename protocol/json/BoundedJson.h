#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace Protocol::Json {

/// Deepest nesting of arrays and objects read from outside (request bodies, answers, files).
/// Deeper trees would overflow the stack in the recursive copy and write of nlohmann::json.
inline constexpr int kMaxDepth = 64;

/// Parses one complete JSON text into `out`, refusing nesting deeper than `maxDepth` while it
/// reads, before any deeper value exists. Never throws. On failure `out` is left discarded and
/// `problem` (when given) says what was wrong: "nesting deeper than 64" or the parse error.
bool Parse(std::string_view text, nlohmann::json& out, std::string* problem = nullptr,
           int maxDepth = kMaxDepth);

}  // namespace Protocol::Json
