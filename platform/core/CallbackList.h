#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Subscription.h"

namespace Platform {

/// An ordered list of handlers, called in the order they were added. Adding returns a
/// Subscription that removes the handler; it stays safe when the list dies first. A handler may
/// add or remove handlers (itself included) while the list is being invoked: one removed during
/// an invocation is not called afterwards, one added is called from the next invocation on.
template <typename... Args>
class CallbackList {
public:
    using Handler = std::function<void(Args...)>;

    CallbackList() : _state(std::make_shared<State>()) {}
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;
    CallbackList(CallbackList&&) = default;
    CallbackList& operator=(CallbackList&&) = default;

    Subscription Add(Handler handler) {
        const std::uint64_t id = ++_state->NextId;
        _state->Entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        std::weak_ptr<State> weak = _state;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                state->Remove(id);
        });
    }

    /// Calls every handler present when the call starts and still present when its turn comes.
    void Invoke(Args... args) const {
        auto snapshot = _state->Entries;  // a handler may change the list while we walk it
        for (const auto& entry : snapshot) {
            if (_state->Contains(entry.Id))
                (*entry.Fn)(args...);
        }
    }

    std::size_t Count() const { return _state->Entries.size(); }
    bool Empty() const { return _state->Entries.empty(); }
    void Clear() { _state->Entries.clear(); }

private:
    struct Entry {
        std::uint64_t Id;
        std::shared_ptr<Handler> Fn;
    };
    struct State {
        std::vector<Entry> Entries;
        std::uint64_t NextId = 0;
        void Remove(std::uint64_t id) {
            std::erase_if(Entries, [id](const Entry& e) { return e.Id == id; });
        }
        bool Contains(std::uint64_t id) const {
            for (const auto& e : Entries)
                if (e.Id == id)
                    return true;
            return false;
        }
    };
    std::shared_ptr<State> _state;
};

}  // namespace Platform
