/*
 * Counts requests, errors and latency per call in atomic counters and turns them into Prometheus
 * text. Record and RecordRejected add to the counters without a lock, and Render reads them when
 * the text is wanted. Nothing resets a counter, so the values run from the creation of the object.
 * Render loads the counters one by one, so a text made under load is no snapshot of a single
 * moment.
 */
#include "services/backend/BackendMetrics.h"

#include <cstdio>

namespace Services::Backend {

namespace P = Protocol::Backend;

// The counters are independent, so relaxed increments are enough; a Render running at the same
// time may see the request before its error or its bucket.
void BackendMetrics::Record(P::Call call, const P::ErrorCode* error,
                            std::chrono::nanoseconds latency) {
    auto& c = _calls[static_cast<std::size_t>(call) % _calls.size()];
    c.Requests.fetch_add(1, std::memory_order_relaxed);
    if (error)
        c.Errors[static_cast<std::size_t>(*error) % kCodes].fetch_add(1, std::memory_order_relaxed);
    const double seconds = std::chrono::duration<double>(latency).count();
    // Only the first bucket that fits is raised: 3 ms is 0.003, which passes 0.0025 and lands in
    // the 0.005 bucket. A latency above 2.5 s lands in none and shows up only through Requests, as
    // the +Inf bucket.
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i]) {
            c.Buckets[i].fetch_add(1, std::memory_order_relaxed);
            break;
        }
    }
    // Nanoseconds are cut to whole microseconds, so 1999 ns adds 1.
    c.LatencyMicros.fetch_add(static_cast<std::uint64_t>(latency.count() / 1000),
                              std::memory_order_relaxed);
}

void BackendMetrics::RecordRejected(P::ErrorCode code) {
    _rejected[static_cast<std::size_t>(code) % kCodes].fetch_add(1, std::memory_order_relaxed);
}

std::string BackendMetrics::Render(const std::string& extra) const {
    std::string out;
    char line[256];
    out += "# HELP bumper_backend_requests_total Requests answered, by call.\n";
    out += "# TYPE bumper_backend_requests_total counter\n";
    for (std::size_t i = 0; i < _calls.size(); ++i) {
        const auto name = P::Describe(static_cast<P::Call>(i)).Name;
        std::snprintf(line, sizeof line, "bumper_backend_requests_total{call=\"%.*s\"} %llu\n",
                      static_cast<int>(name.size()), name.data(),
                      static_cast<unsigned long long>(_calls[i].Requests.load()));
        out += line;
    }
    out += "# HELP bumper_backend_errors_total Error answers, by call and code.\n";
    out += "# TYPE bumper_backend_errors_total counter\n";
    for (std::size_t i = 0; i < _calls.size(); ++i) {
        const auto name = P::Describe(static_cast<P::Call>(i)).Name;
        for (std::size_t code = 1; code < kCodes; ++code) {
            const auto count = _calls[i].Errors[code].load();
            if (count == 0)
                continue;
            const auto codeName = P::Describe(static_cast<P::ErrorCode>(code)).Name;
            std::snprintf(line, sizeof line,
                          "bumper_backend_errors_total{call=\"%.*s\",code=\"%.*s\"} %llu\n",
                          static_cast<int>(name.size()), name.data(),
                          static_cast<int>(codeName.size()), codeName.data(),
                          static_cast<unsigned long long>(count));
            out += line;
        }
    }
    // Rejected requests belong to the same metric under call="none", so they are written here,
    // before the next HELP line: the format wants all lines of a metric together.
    for (std::size_t code = 1; code < kCodes; ++code) {
        const auto count = _rejected[code].load();
        if (count == 0)
            continue;
        const auto codeName = P::Describe(static_cast<P::ErrorCode>(code)).Name;
        std::snprintf(line, sizeof line,
                      "bumper_backend_errors_total{call=\"none\",code=\"%.*s\"} %llu\n",
                      static_cast<int>(codeName.size()), codeName.data(),
                      static_cast<unsigned long long>(count));
        out += line;
    }
    out +=
        "# HELP bumper_backend_request_duration_seconds Time from body read to answer, by call.\n";
    out += "# TYPE bumper_backend_request_duration_seconds histogram\n";
    for (std::size_t i = 0; i < _calls.size(); ++i) {
        const auto name = P::Describe(static_cast<P::Call>(i)).Name;
        // Stored buckets are separate counts, but the format wants running totals: 2 in the first
        // bucket and 1 in the fourth come out as 2, 2, 2, 3 and stay 3 up to the last bound.
        std::uint64_t cumulative = 0;
        for (std::size_t b = 0; b < kBuckets.size(); ++b) {
            cumulative += _calls[i].Buckets[b].load();
            std::snprintf(
                line, sizeof line,
                "bumper_backend_request_duration_seconds_bucket{call=\"%.*s\",le=\"%g\"} %llu\n",
                static_cast<int>(name.size()), name.data(), kBuckets[b],
                static_cast<unsigned long long>(cumulative));
            out += line;
        }
        // Loaded once, so that the +Inf bucket and the count agree even while requests are being
        // recorded.
        const auto total = _calls[i].Requests.load();
        std::snprintf(
            line, sizeof line,
            "bumper_backend_request_duration_seconds_bucket{call=\"%.*s\",le=\"+Inf\"} %llu\n"
            "bumper_backend_request_duration_seconds_sum{call=\"%.*s\"} %.6f\n"
            "bumper_backend_request_duration_seconds_count{call=\"%.*s\"} %llu\n",
            static_cast<int>(name.size()), name.data(), static_cast<unsigned long long>(total),
            static_cast<int>(name.size()), name.data(), _calls[i].LatencyMicros.load() / 1e6,
            static_cast<int>(name.size()), name.data(), static_cast<unsigned long long>(total));
        out += line;
    }
    out += extra;
    return out;
}

}  // namespace Services::Backend
