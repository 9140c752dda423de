#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "protocol/backend/Calls.h"
#include "protocol/backend/ErrorCode.h"

namespace Services::Backend {

/// Requests, errors and latency by call, lock-free, rendered in the Prometheus text format.
class BackendMetrics {
public:
    /// Counts one answered request of `call`; `error` is null on success.
    void Record(Protocol::Backend::Call call, const Protocol::Backend::ErrorCode* error,
                std::chrono::nanoseconds latency);
    /// Counts a request refused before it reached a call (unknown path, body too large).
    void RecordRejected(Protocol::Backend::ErrorCode code);
    /// The whole exposition text; `extra` is appended as it is.
    std::string Render(const std::string& extra = {}) const;

private:
    static constexpr std::array<double, 12> kBuckets{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                     0.05,   0.1,   0.25,   0.5,   1.0,  2.5};
    static constexpr std::size_t kCodes =
        static_cast<std::size_t>(Protocol::Backend::ErrorCode::Count);
    struct PerCall {
        std::atomic<std::uint64_t> Requests{0};
        std::array<std::atomic<std::uint64_t>, kCodes> Errors{};
        std::array<std::atomic<std::uint64_t>, kBuckets.size()> Buckets{};  // not cumulative
        std::atomic<std::uint64_t> LatencyMicros{0};
    };
    std::array<PerCall, Protocol::Backend::kCallCount> _calls{};
    std::array<std::atomic<std::uint64_t>, kCodes> _rejected{};
};

}  // namespace Services::Backend
