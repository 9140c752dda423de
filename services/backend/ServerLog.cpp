/*
 * Formats a line with the UTC second and the level and writes it to stderr under a mutex, which
 * also keeps concurrent callers' lines in turn.
 */
#include "services/backend/ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace Services::Backend {
namespace {

// Relaxed loads suffice: the flag gates info lines and publishes no other data.
std::atomic<bool> g_verbose{true};
std::mutex g_mutex;

void Write(const char* level, std::string_view text) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard lock(g_mutex);
    // The view need not end in a zero byte, so its length goes in as the precision.
    std::fprintf(stderr, "%s [%s] %.*s\n", stamp, level, static_cast<int>(text.size()),
                 text.data());
}

}  // namespace

void ServerLog::Info(std::string_view text) {
    if (g_verbose.load(std::memory_order_relaxed))
        Write("info", text);
}
void ServerLog::Error(std::string_view text) {
    Write("error", text);
}
void ServerLog::SetVerbose(bool verbose) {
    g_verbose.store(verbose);
}

}  // namespace Services::Backend
