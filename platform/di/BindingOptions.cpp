/*
 * Applies final choices to a binding already in its container: NonLazy passes the provider to the
 * container, while WithoutInjection changes the provider itself.
 */
#include "platform/di/BindingOptions.h"

#include "base/Assert.h"
#include "platform/di/DiContainer.h"

namespace Platform {

BindingOptions& BindingOptions::NonLazy() {
    _container.AddNonLazy(_provider);
    return *this;
}

BindingOptions& BindingOptions::WithoutInjection() {
    const bool instance = _provider->SkipInjection();
    BUMPER_ASSERT(instance, "WithoutInjection is for bindings to a given instance");
    return *this;
}

}  // namespace Platform
