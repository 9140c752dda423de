#pragma once

#include <mutex>
#include <vector>

namespace Services::Rooms {

/// Hands items from one thread to another: Post from any thread, TakeAll on the owner's thread.
template <typename T>
class Mailbox {
public:
    void Post(T item) {
        std::lock_guard lock(_mutex);
        _items.push_back(std::move(item));
    }

    /// Everything posted so far, in order; the mailbox is empty afterwards.
    std::vector<T> TakeAll() {
        std::vector<T> items;
        std::lock_guard lock(_mutex);
        items.swap(_items);
        return items;
    }

private:
    std::mutex _mutex;
    std::vector<T> _items;
};

}  // namespace Services::Rooms
