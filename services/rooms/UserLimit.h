#pragma once

#include <atomic>

#include "services/rooms/ServerCounters.h"

namespace Services::Rooms {

/// The concurrent-user limit, shared by the endpoint and every worker. A user holds one slot
/// from its hello until it is gone, passed from its endpoint session to its seat on a worker.
class UserLimit {
public:
    UserLimit(int maximum, ServerCounters& counters) : _maximum(maximum), _counters(counters) {}

    /// Takes a slot for a new user unless the limit is reached.
    bool TryAcquire() {
        auto current = _counters.Ccu.load();
        while (current < _maximum) {
            if (_counters.Ccu.compare_exchange_weak(current, current + 1))
                return true;
        }
        return false;
    }
    void Release() { _counters.Ccu.fetch_sub(1); }

private:
    const int _maximum;
    ServerCounters& _counters;
};

}  // namespace Services::Rooms
