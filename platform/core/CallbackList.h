#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/Subscription.h"

namespace Platform {

/// An ordered list of handlers, called in the order they were added. Adding returns a
/// Subscription that removes the handler; it stays safe when the list dies first. A handler may
/// add or remove handlers (itself included) while the list is being invoked: one removed during
/// an invocation is not called afterwards, one added is called from the next invocation on.
/// Invoke allocates nothing; removal finds its entry by a binary search.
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
        // Held, so that a handler may destroy the list itself.
        std::shared_ptr<State> state = _state;
        Walk walk(*state);
        const std::size_t count = state->Entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            // A copy: an Add in the handler may move the entries.
            std::shared_ptr<Handler> fn = state->Entries[i].Fn;
            if (fn)
                (*fn)(args...);
        }
    }

    std::size_t Count() const { return _state->Entries.size() - _state->Holes; }
    bool Empty() const { return Count() == 0; }
    void Clear() { _state->RemoveAll(); }

private:
    struct Entry {
        std::uint64_t Id;             // rising: the entries stay sorted by it
        std::shared_ptr<Handler> Fn;  // null once removed during an invocation
    };
    struct State {
        std::vector<Entry> Entries;
        std::uint64_t NextId = 0;
        int Walking = 0;  // invocations in progress; removal leaves holes until they end
        std::size_t Holes = 0;

        void Remove(std::uint64_t id) {
            auto it = std::lower_bound(Entries.begin(), Entries.end(), id,
                                       [](const Entry& e, std::uint64_t v) { return e.Id < v; });
            if (it == Entries.end() || it->Id != id || !it->Fn)
                return;
            if (Walking > 0) {
                it->Fn.reset();
                ++Holes;
            } else {
                Entries.erase(it);
            }
        }
        void RemoveAll() {
            if (Walking == 0) {
                Entries.clear();
                Holes = 0;
                return;
            }
            for (auto& e : Entries)
                if (e.Fn) {
                    e.Fn.reset();
                    ++Holes;
                }
        }
    };
    // Counts an invocation in progress, and closes the holes when the outermost one ends, even
    // when a handler throws.
    struct Walk {
        State& S;
        explicit Walk(State& s) : S(s) { ++S.Walking; }
        ~Walk() {
            if (--S.Walking == 0 && S.Holes > 0) {
                std::erase_if(S.Entries, [](const Entry& e) { return !e.Fn; });
                S.Holes = 0;
            }
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
    };
    std::shared_ptr<State> _state;
};

}  // namespace Platform
