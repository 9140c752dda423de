#pragma once

#include <memory>

#include "platform/di/Injection.h"
#include "platform/di/Provider.h"

namespace Platform {

/// A given instance. It is injected by the holding container the first time it is handed out
/// (or when the container is built, for a NonLazy binding), unless told to skip injection.
template <typename T>
class InstanceProvider final : public Provider {
public:
    InstanceProvider(DiContainer& container, std::shared_ptr<T> instance)
        : _container(container), _instance(std::move(instance)) {}

    std::shared_ptr<void> Get() override {
        if (!_injected) {
            _injected = true;  // before the call: the instance may resolve itself
            InjectInto(_container, *_instance);
        }
        return _instance;
    }
    std::shared_ptr<void> Peek() const override { return _instance; }
    bool SkipInjection() override {
        _injected = true;
        return true;
    }

private:
    DiContainer& _container;
    std::shared_ptr<T> _instance;
    bool _injected = false;
};

}  // namespace Platform
