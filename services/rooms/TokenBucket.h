#pragma once

#include <algorithm>
#include <chrono>

namespace Services::Rooms {

/// A token bucket: holds up to Burst tokens and gains PerSecond tokens each second.
class TokenBucket {
public:
    using Clock = std::chrono::steady_clock;

    TokenBucket(double burst, double perSecond, Clock::time_point now)
        : _burst(burst), _perSecond(perSecond), _tokens(burst), _last(now) {}

    /// Takes `cost` tokens when there are enough; false (and nothing taken) otherwise.
    bool Take(Clock::time_point now, double cost = 1) {
        const double elapsed = std::chrono::duration<double>(now - _last).count();
        _last = now;
        _tokens = std::min(_burst, _tokens + elapsed * _perSecond);
        if (_tokens < cost)
            return false;
        _tokens -= cost;
        return true;
    }

    double Tokens() const { return _tokens; }

private:
    double _burst;
    double _perSecond;
    double _tokens;
    Clock::time_point _last;
};

}  // namespace Services::Rooms
