#pragma once

#include <functional>
#include <utility>

namespace Base {

/// An RAII connection: the subscriber holds it as a member, and destroying or resetting it
/// removes the handler, so a destroyed subscriber is never called. Movable, not copyable.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> disconnect) : _disconnect(std::move(disconnect)) {}
    Subscription(Subscription&& other) noexcept
        : _disconnect(std::exchange(other._disconnect, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _disconnect = std::exchange(other._disconnect, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    /// Disconnects now; a second call, or a call on an empty subscription, does nothing.
    void Reset() {
        if (auto disconnect = std::exchange(_disconnect, {}))
            disconnect();
    }
    bool Connected() const { return static_cast<bool>(_disconnect); }

private:
    std::function<void()> _disconnect;
};

}  // namespace Base

// The engine and the game name these from their own namespace.
namespace Platform {
using Base::Subscription;
}  // namespace Platform
