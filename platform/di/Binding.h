#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include "platform/di/Provider.h"
#include "platform/di/TypeName.h"

namespace Platform {

/// Turns a provider's object (its concrete class, type-erased) into a pointer to one contract.
using ContractCast = std::shared_ptr<void> (*)(std::shared_ptr<void>&&);

template <typename TContract, typename TConcrete>
std::shared_ptr<void> CastToContract(std::shared_ptr<void>&& concrete) {
    TContract* contract = static_cast<TConcrete*>(concrete.get());
    return std::shared_ptr<void>(std::move(concrete), contract);  // same owner, no copy
}

/// A type that can be asked for (a class or one of its interfaces) and how to reach it.
struct Contract {
    std::type_index Type;
    const std::string* Name;  // TypeName's cached name
    ContractCast Cast;

    template <typename TContract, typename TConcrete>
    static Contract Of() {
        return {typeid(TContract), &TypeName::Of<TContract>(),
                &CastToContract<TContract, TConcrete>};
    }
};

/// One contract of a container, answered by a provider.
struct Binding {
    Contract Bound;
    std::shared_ptr<Provider> Source;
};

/// Calls of a class bound with its interfaces when its container starts and ends.
struct LifecycleHooks {
    void (*Initialize)(void* concrete) = nullptr;
    void (*Dispose)(void* concrete) = nullptr;
};

}  // namespace Platform
