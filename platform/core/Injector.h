#pragma once

namespace Platform {

class Component;

/// What fills a component's dependencies when the engine builds it (a DiContainer); the engine
/// knows it only by this, so that core stays below the container.
class Injector {
public:
    /// Calls the component's Inject with what is bound; fails loudly, naming the component, on
    /// a missing binding.
    virtual void InjectComponent(Component& component) = 0;

protected:
    ~Injector() = default;
};

}  // namespace Platform
