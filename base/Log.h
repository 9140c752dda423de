#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/Subscription.h"

namespace Base {

enum class LogLevel { Info, Warning, Error };

/// One line of the log, carrying exactly the text given.
struct LogLine {
    LogLevel Level;
    std::string Text;
};

/// The process-wide log. Lines go to every sink; callable from any thread (sinks run under the
/// log's own lock, so a sink must not log).
class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    /// Adds a sink; it is removed when the returned subscription goes.
    static Subscription AddSink(Sink sink);
    /// Writes lines to stderr (on by default; off for quiet tests and benchmarks).
    static void SetStderr(bool enabled);
    /// Appends lines to a file; an empty path closes it. False when the file cannot be opened.
    static bool SetFile(const std::string& path);

    static const char* LevelName(LogLevel level);
};

/// Collects log lines while it lives, for tests.
class LogCapture {
public:
    LogCapture();
    std::vector<LogLine> Lines() const;
    /// Whether some line of the level has exactly this text.
    bool Has(LogLevel level, std::string_view text) const;
    /// Whether some line contains the fragment.
    bool Contains(std::string_view fragment) const;
    std::size_t Count(LogLevel level) const;
    void Clear();

private:
    struct Buffer {
        mutable std::mutex Mutex;
        std::vector<LogLine> Lines;
    };
    std::shared_ptr<Buffer> _buffer;
    Subscription _sink;
};

}  // namespace Base

// The engine and the game name these from their own namespace.
namespace Platform {
using Base::Log;
using Base::LogCapture;
using Base::LogLevel;
using Base::LogLine;
}  // namespace Platform
