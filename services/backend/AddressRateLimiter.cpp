/*
 * Limits calls per address with token buckets that are refilled lazily: no timer runs, and elapsed
 * time is credited when a bucket is next touched. TryTake and Give reduce the address to a key and
 * work under one mutex; Refill and Prune rely on TryTake or Give holding it. The caller supplies
 * the time in milliseconds.
 */
#include "services/backend/AddressRateLimiter.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>

namespace Services::Backend {

// A burst below 1 is raised to 1, since TryTake needs a whole token and a smaller cap could never
// hold one.
AddressRateLimiter::AddressRateLimiter(double perMinute, double burst, std::size_t maxAddresses)
    : _perMs(perMinute / 60'000.0), _burst(std::max(1.0, burst)), _maxAddresses(maxAddresses) {}

std::string AddressRateLimiter::KeyOf(std::string_view address) {
    const std::string text(address);
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
        const bool mapped =
            std::all_of(bytes, bytes + 10, [](unsigned char b) { return b == 0; }) &&
            bytes[10] == 0xff && bytes[11] == 0xff;
        // An IPv4-mapped address falls through to its dotted form, sharing a bucket with the plain
        // IPv4 address. Other keys are eight raw bytes, not printable text.
        if (!mapped)
            return std::string(reinterpret_cast<const char*>(bytes), 8);
        char v4[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, bytes + 12, v4, sizeof v4))
            return v4;
    }
    return text;
}

void AddressRateLimiter::Refill(Bucket& bucket, std::int64_t nowMs) const {
    // An earlier or equal time changes nothing, so AtMs never moves back and no interval is
    // credited twice.
    if (nowMs > bucket.AtMs) {
        bucket.Tokens = std::min(_burst, bucket.Tokens + _perMs * double(nowMs - bucket.AtMs));
        bucket.AtMs = nowMs;
    }
}

void AddressRateLimiter::Prune(std::int64_t nowMs) {
    for (auto it = _buckets.begin(); it != _buckets.end();) {
        Refill(it->second, nowMs);
        // A full bucket behaves like a newly created one, so erasing it forgets no spending.
        it = it->second.Tokens >= _burst ? _buckets.erase(it) : std::next(it);
    }
}

std::int64_t AddressRateLimiter::TryTake(std::string_view address, std::int64_t nowMs) {
    if (!Enabled())
        return 0;
    const std::string key = KeyOf(address);
    const std::lock_guard lock(_mutex);
    auto found = _buckets.find(key);
    if (found == _buckets.end()) {
        if (_buckets.size() >= _maxAddresses)
            Prune(nowMs);
        if (_buckets.size() >= _maxAddresses)
            return 60;  // every tracked address is busy: a flood, wait for it to drain
        found = _buckets.emplace(key, Bucket{_burst, nowMs}).first;
    }
    Bucket& bucket = found->second;
    Refill(bucket, nowMs);
    if (bucket.Tokens >= 1) {
        bucket.Tokens -= 1;
        return 0;
    }
    // At 30 tokens a minute _perMs is 0.0005; with 0.25 tokens left, 0.75 / 0.0005 is 1500 ms,
    // reported as 2 seconds.
    return std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil((1 - bucket.Tokens) / _perMs / 1000.0)));
}

void AddressRateLimiter::Give(std::string_view address, std::int64_t nowMs) {
    if (!Enabled())
        return;
    const std::lock_guard lock(_mutex);
    const auto found = _buckets.find(KeyOf(address));
    if (found == _buckets.end())
        return;
    Refill(found->second, nowMs);
    found->second.Tokens = std::min(_burst, found->second.Tokens + 1);
}

}  // namespace Services::Backend
