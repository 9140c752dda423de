#pragma once

#include <string_view>

namespace Services::Backend {

/// The server's own log: one line per call to stderr with a UTC timestamp and the level. The
/// servers link no engine part, so they do not use the client's log.
class ServerLog {
public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);
    /// Info lines on or off (errors always show); off for tests and load runs.
    static void SetVerbose(bool verbose);
};

}  // namespace Services::Backend
