/*
 * Calls a stored function on the first Get and keeps its result for every later one.
 */
#pragma once

#include <functional>
#include <memory>

#include "platform/di/Provider.h"
#include "platform/di/ResolveChain.h"
#include "platform/di/TypeName.h"

namespace Platform {

/// One object made by a given function at the first Get (the function injects what it needs).
template <typename T>
class MethodProvider final : public Provider {
public:
    using Method = std::function<std::shared_ptr<T>(DiContainer&)>;

    MethodProvider(DiContainer& container, Method method)
        : _container(container), _method(std::move(method)) {}

    std::shared_ptr<void> Get() override {
        if (_instance)
            return _instance;
        // Names T on the chain while the method runs, so a failed resolve inside it reports T as
        // being built.
        ResolveChain::Guard guard(typeid(T));
        auto made = _method(_container);
        if (!made)
            ResolveChain::Fail("The method bound for '" + TypeName::Of<T>() + "' returned null");
        // Stored only after the null check, so a method that throws or returns null leaves this
        // empty and the next Get calls it again.
        _instance = std::move(made);
        return _instance;
    }
    std::shared_ptr<void> Peek() const override { return _instance; }

private:
    DiContainer& _container;
    Method _method;
    std::shared_ptr<T> _instance;
};

}  // namespace Platform
