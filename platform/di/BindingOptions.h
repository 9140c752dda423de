#pragma once

#include <memory>

namespace Platform {

class DiContainer;
class Provider;

/// What can still be said about a binding once it is in its container.
class BindingOptions {
public:
    BindingOptions(DiContainer& container, std::shared_ptr<Provider> provider)
        : _container(container), _provider(std::move(provider)) {}

    /// Makes the object when the container is built, for objects that nothing resolves (at
    /// once when the container is already built).
    BindingOptions& NonLazy();
    /// For an instance binding: the instance is handed out as it is, never injected.
    BindingOptions& WithoutInjection();

private:
    DiContainer& _container;
    std::shared_ptr<Provider> _provider;
};

}  // namespace Platform
