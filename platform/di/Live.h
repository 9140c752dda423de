#pragma once

#include <memory>

#include "base/Assert.h"
#include "platform/di/DiContainer.h"

namespace Platform {

/// A handle on the root container that resolves T anew on every use, for long-lived objects
/// that must work on the current binding of something bound again at run time (the
/// downloaded configuration, the player's game state) instead of a copy taken when they were
/// made. Holds the root weakly: it never keeps the container alive.
template <typename T>
class Live {
public:
    Live() = default;
    /// A handle on the root of the given container.
    explicit Live(DiContainer& container) : _root(container.Root().weak_from_this()) {}

    /// The object bound to T now; fails loudly (DiError) when T is unbound.
    std::shared_ptr<T> Get() const { return Lock()->template Resolve<T>(); }
    /// Member access on the object bound now; it is kept alive for the expression.
    std::shared_ptr<T> operator->() const { return Get(); }
    /// Whether T is bound now.
    bool IsBound() const { return Lock()->template HasBinding<T>(); }

private:
    std::shared_ptr<DiContainer> Lock() const {
        auto root = _root.lock();
        BUMPER_ASSERT(root, "Live<T> used without a container, or after it ended");
        return root;
    }

    std::weak_ptr<DiContainer> _root;
};

}  // namespace Platform
