#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

/// One declared signal class on a bus: its name, whether firing it unheard is fine, and its
/// handlers (bound commands and subscribers) in the order they were added. Handlers may be
/// added or removed while the signal is being delivered: one removed is not called afterwards,
/// one added is called from the next fire on.
class SignalDeclaration {
public:
    /// Called with a pointer to the signal object (of the declared class).
    using Handler = std::function<void(const void* signal)>;

    explicit SignalDeclaration(std::string name) : _name(std::move(name)) {}
    SignalDeclaration(const SignalDeclaration&) = delete;
    SignalDeclaration& operator=(const SignalDeclaration&) = delete;

    /// Firing the signal with no handler is then silent (otherwise a warning line).
    SignalDeclaration& OptionalSubscriber() {
        _optionalSubscriber = true;
        return *this;
    }
    bool IsOptionalSubscriber() const { return _optionalSubscriber; }
    const std::string& Name() const { return _name; }

    /// Adds a handler; the id removes it.
    std::uint64_t Add(Handler handler);
    /// Removes a handler; an unknown or already removed id is ignored.
    void Remove(std::uint64_t id);
    /// Calls every handler present when delivery starts and not removed meanwhile; the number
    /// called.
    std::size_t Deliver(const void* signal);
    /// Handlers present now.
    std::size_t HandlerCount() const { return _live; }

private:
    struct Entry {
        std::uint64_t Id;
        Handler Call;
        bool Removed = false;
    };
    void Compact();

    std::string _name;
    bool _optionalSubscriber = false;
    std::vector<std::unique_ptr<Entry>> _entries;  // stable while a handler runs
    std::uint64_t _nextId = 0;
    std::size_t _live = 0;
    int _delivering = 0;
    bool _dirty = false;
};

}  // namespace Platform
