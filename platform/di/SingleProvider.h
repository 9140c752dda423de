#pragma once

#include <memory>
#include <type_traits>

#include "platform/di/Injection.h"
#include "platform/di/Provider.h"
#include "platform/di/TypeName.h"

namespace Platform {

/// One object of T, made with `new T()` at the first Get and injected by the container that
/// holds the binding; the same object from then on.
template <typename T>
class SingleProvider final : public Provider {
public:
    static_assert(std::is_default_constructible_v<T>,
                  "a single binding makes its class with a constructor without arguments; "
                  "declare dependencies in Inject(DiContainer&)");

    explicit SingleProvider(DiContainer& container) : _container(container) {}

    std::shared_ptr<void> Get() override {
        if (_instance)
            return _instance;
        if (_building)
            ResolveChain::Fail("Circular dependency: '" + TypeName::Of<T>() +
                               "' is needed to build itself");
        _building = true;
        struct Reset {
            bool& Flag;
            ~Reset() { Flag = false; }
        } reset{_building};
        auto made = std::make_shared<T>();
        InjectInto(_container, *made);
        _instance = std::move(made);
        return _instance;
    }
    std::shared_ptr<void> Peek() const override { return _instance; }

private:
    DiContainer& _container;
    std::shared_ptr<T> _instance;
    bool _building = false;
};

}  // namespace Platform
