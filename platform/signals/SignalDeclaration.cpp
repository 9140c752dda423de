/*
 * Stores handlers in order of addition and calls them in that order, tolerating changes from
 * inside a handler. Remove marks an entry at once, but during a delivery its erasure waits until
 * the outermost Deliver ends.
 */
#include "platform/signals/SignalDeclaration.h"

#include <algorithm>

namespace Platform {

std::uint64_t SignalDeclaration::Add(Handler handler) {
    const std::uint64_t id = ++_nextId;
    _entries.push_back(std::make_unique<Entry>(Entry{id, std::move(handler)}));
    ++_live;
    return id;
}

void SignalDeclaration::Remove(std::uint64_t id) {
    for (auto& entry : _entries) {
        if (entry->Id != id || entry->Removed)
            continue;
        entry->Removed = true;
        --_live;
        // A running handler must not be destroyed under itself: drop it after delivery.
        if (_delivering > 0)
            _dirty = true;
        else
            Compact();
        // Must leave the loop here, since Compact may have erased entries under its iterators.
        return;
    }
}

std::size_t SignalDeclaration::Deliver(const void* signal) {
    if (_live == 0)
        return 0;
    // Counts nested fires of the same signal, so only the outermost compacts and the indices of
    // the outer loops hold. As a destructor it also runs when a handler throws.
    struct Depth {
        SignalDeclaration& Owner;
        explicit Depth(SignalDeclaration& owner) : Owner(owner) { ++Owner._delivering; }
        ~Depth() {
            if (--Owner._delivering == 0 && Owner._dirty)
                Owner.Compact();
        }
    } depth(*this);
    std::size_t called = 0;
    const std::size_t count = _entries.size();  // those added meanwhile wait for the next fire
    for (std::size_t i = 0; i < count; ++i) {
        // The entry itself stays put if a handler's Add makes the vector reallocate.
        Entry& entry = *_entries[i];
        if (entry.Removed)
            continue;
        ++called;
        entry.Call(signal);
    }
    return called;
}

void SignalDeclaration::Compact() {
    std::erase_if(_entries, [](const auto& entry) { return entry->Removed; });
    _dirty = false;
}

}  // namespace Platform
