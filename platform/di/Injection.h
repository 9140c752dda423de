#pragma once

#include "platform/di/ResolveChain.h"

namespace Platform {

class DiContainer;

/// A class that declares its dependencies in a public `void Inject(DiContainer&)`. (A private
/// one cannot be seen, and the class is then made without injection.)
template <typename T>
concept HasInject = requires(T& object, DiContainer& container) {
    object.Inject(container);
};

/// A class with a public `Construct()`, run right after its Inject.
template <typename T>
concept HasConstruct = requires(T& object) {
    object.Construct();
};

/// Runs the object's Inject with the container and then its Construct, when it has them; the
/// object is named on the resolve chain meanwhile.
template <typename T>
void InjectInto(DiContainer& container, T& object) {
    ResolveChain::Guard guard(typeid(object));
    if constexpr (HasInject<T>)
        object.Inject(container);
    if constexpr (HasConstruct<T>)
        object.Construct();
}

}  // namespace Platform
