#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace Services::Rooms {

/// Connections per IPv4 address, counted over the endpoint and every worker together, so one
/// address cannot take the server's seats however it spreads its peers.
class AddressLimit {
public:
    explicit AddressLimit(int maximum) : _maximum(maximum) {}

    /// Counts one more connection of `host` unless it already has the maximum.
    bool TryAcquire(std::uint32_t host) {
        const std::lock_guard lock(_mutex);
        int& count = _counts[host];
        if (count >= _maximum)
            return false;
        ++count;
        return true;
    }
    void Release(std::uint32_t host) {
        const std::lock_guard lock(_mutex);
        const auto found = _counts.find(host);
        if (found != _counts.end() && --found->second <= 0)
            _counts.erase(found);
    }

private:
    const int _maximum;
    std::mutex _mutex;
    std::unordered_map<std::uint32_t, int> _counts;
};

}  // namespace Services::Rooms
