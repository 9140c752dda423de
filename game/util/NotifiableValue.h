#pragma once

#include <functional>
#include <utility>

#include "base/Subscription.h"
#include "platform/core/CallbackList.h"

namespace CoreEngine::Scripts::Utils {

/// An observable value: setting it to a different value stores it, then calls the plain
/// subscribers, then the typed ones with the new value. Setting an equal value does nothing.
/// Not copyable or movable: subscribers refer to this very object. Main thread only.
template <typename T>
class NotifiableValue {
public:
    using ValueType = T;

    /// Starts at T's default (no text, 0, false, the enum member 0); notifies nobody.
    NotifiableValue() = default;
    /// Starts at setValue; notifies nobody.
    explicit NotifiableValue(T setValue) : _value(std::move(setValue)) {}
    NotifiableValue(const NotifiableValue&) = delete;
    NotifiableValue& operator=(const NotifiableValue&) = delete;

    /// The current value; never notifies. Transient reference: do not store.
    const T& Value() const { return _value; }

    /// Stores a different value and notifies, synchronously, before returning. A subscriber may
    /// unsubscribe itself, or set the value again, while it is being notified.
    void SetValue(T newValue) {
        if (newValue == _value)
            return;
        _value = std::move(newValue);
        _onValueChange.Invoke();
        // A plain subscriber may have set the value again; typed ones get what is stored now.
        const T current = _value;
        _onValueChangeType.Invoke(current);
    }

    /// Adds a plain subscriber, called on every change in the order of subscription. The handler
    /// is removed when the returned subscription goes.
    Platform::Subscription OnValueChange(std::function<void()> handler) {
        return _onValueChange.Add(std::move(handler));
    }

    /// Adds a typed subscriber, called with the new value after every plain subscriber.
    Platform::Subscription OnValueChangeType(std::function<void(const T&)> handler) {
        return _onValueChangeType.Add(std::move(handler));
    }

    /// Number of plain and typed subscribers now connected.
    std::size_t SubscriberCount() const {
        return _onValueChange.Count() + _onValueChangeType.Count();
    }

private:
    Platform::CallbackList<> _onValueChange;
    Platform::CallbackList<const T&> _onValueChangeType;
    T _value{};
};

}  // namespace CoreEngine::Scripts::Utils
