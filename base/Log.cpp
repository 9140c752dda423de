/*
 * Passes each log line to stderr, then to the open file, then to the sinks in the order they were
 * added. One mutex guards the settings, the file and the sink list, and stays held through the
 * whole write, so lines from different threads do not mix. LogCapture registers itself as a sink
 * and copies lines into a buffer with a mutex of its own. That mutex is taken inside the log's, so
 * code holding a buffer's lock must not log.
 */
#include "base/Log.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <utility>

namespace Base {
namespace {

struct LogState {
    std::mutex Mutex;
    std::vector<std::pair<std::uint64_t, Log::Sink>> Sinks;
    std::uint64_t NextId = 0;
    bool Stderr = true;
    std::ofstream File;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging may happen at exit
    return *state;
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    std::lock_guard lock(state.Mutex);
    LogLine line{level, std::string(text)};
    if (state.Stderr) {
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.Text.c_str());
    }
    if (state.File.is_open()) {
        state.File << '[' << LevelName(level) << "] " << line.Text << '\n';
        // Flushed per line, so that lines already written are not lost in the stream's buffer if
        // the process aborts.
        state.File.flush();
    }
    for (auto& [id, sink] : state.Sinks)
        sink(line);
}

Subscription Log::AddSink(Sink sink) {
    LogState& state = State();
    std::lock_guard lock(state.Mutex);
    const std::uint64_t id = ++state.NextId;
    state.Sinks.emplace_back(id, std::move(sink));
    // Removal takes the log's mutex, so it waits for a write in progress, and a sink must not drop
    // a subscription from within its own call.
    return Subscription([id] {
        LogState& s = State();
        std::lock_guard inner(s.Mutex);
        std::erase_if(s.Sinks, [id](const auto& entry) { return entry.first == id; });
    });
}

void Log::SetStderr(bool enabled) {
    LogState& state = State();
    std::lock_guard lock(state.Mutex);
    state.Stderr = enabled;
}

bool Log::SetFile(const std::string& path) {
    LogState& state = State();
    std::lock_guard lock(state.Mutex);
    // An ofstream refuses to open while it is open, so the old file goes first; if the new path
    // fails, no file is left open.
    if (state.File.is_open())
        state.File.close();
    if (path.empty())
        return true;
    state.File.open(path, std::ios::app);
    return state.File.is_open();
}

LogCapture::LogCapture() : _buffer(std::make_shared<Buffer>()) {
    // The sink holds the buffer weakly, so the log's list does not keep a capture's lines alive.
    std::weak_ptr<Buffer> weak = _buffer;
    _sink = Log::AddSink([weak](const LogLine& line) {
        if (auto buffer = weak.lock()) {
            std::lock_guard lock(buffer->Mutex);
            buffer->Lines.push_back(line);
        }
    });
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(_buffer->Mutex);
    return _buffer->Lines;
}

bool LogCapture::Has(LogLevel level, std::string_view text) const {
    std::lock_guard lock(_buffer->Mutex);
    for (const auto& line : _buffer->Lines)
        if (line.Level == level && line.Text == text)
            return true;
    return false;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(_buffer->Mutex);
    for (const auto& line : _buffer->Lines)
        if (line.Text.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(_buffer->Mutex);
    std::size_t n = 0;
    for (const auto& line : _buffer->Lines)
        n += line.Level == level;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(_buffer->Mutex);
    _buffer->Lines.clear();
}

}  // namespace Base
