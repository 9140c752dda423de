#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Services::Backend {

/// A token bucket per client address, for calls an outsider can repeat without an account
/// (logins, new accounts). Thread-safe.
class RateLimiter {
public:
    virtual ~RateLimiter() = default;
    /// Takes a token: 0 when taken, else the seconds until one is there.
    virtual std::int64_t TryTake(std::string_view address, std::int64_t nowMs) = 0;
    /// Gives back a token taken for work that turned out not to need it.
    virtual void Give(std::string_view address, std::int64_t nowMs) = 0;
};

/// The buckets in this process's memory. IPv6 addresses count by their /64, the block one
/// subscriber gets. The table is bounded: full buckets are dropped first, and past the bound a
/// new address is refused.
class AddressRateLimiter final : public RateLimiter {
public:
    /// `perMinute` tokens a minute, up to `burst` saved; `perMinute` 0 limits nothing.
    AddressRateLimiter(double perMinute, double burst, std::size_t maxAddresses = 100'000);

    std::int64_t TryTake(std::string_view address, std::int64_t nowMs) override;
    void Give(std::string_view address, std::int64_t nowMs) override;
    bool Enabled() const { return _perMs > 0; }

    /// The part of an address that is limited: the address itself, or the /64 of IPv6.
    static std::string KeyOf(std::string_view address);

private:
    struct Bucket {
        double Tokens = 0;
        std::int64_t AtMs = 0;
    };
    void Refill(Bucket& bucket, std::int64_t nowMs) const;
    void Prune(std::int64_t nowMs);

    const double _perMs;
    const double _burst;
    const std::size_t _maxAddresses;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace Services::Backend
