/*
 * Gives a container its own bus, linked to the bus its parent container resolves, and registers
 * the same step for child containers.
 */
#include "platform/signals/SignalBusInstaller.h"

#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace Platform {
namespace {

SignalBus& BindBus(DiContainer& container) {
    std::shared_ptr<SignalBus> parentBus;
    if (DiContainer* parent = container.Parent())
        parentBus = parent->TryResolve<SignalBus>();
    // The bus refers back to its container weakly, as a shared pointer would make the two keep
    // each other alive.
    auto bus = std::make_shared<SignalBus>(container.weak_from_this(), std::move(parentBus));
    container.Bind<SignalBus>().FromInstance(bus).WithoutInjection();
    return *bus;
}

}  // namespace

SignalBus& SignalBusInstaller::Install(DiContainer& container) {
    // Returning early also avoids registering the child installer twice.
    if (container.HasLocalBinding<SignalBus>())
        return *container.Resolve<SignalBus>();
    SignalBus& bus = BindBus(container);
    container.AddChildInstaller([](DiContainer& child) {
        if (!child.HasLocalBinding<SignalBus>())
            BindBus(child);
    });
    return bus;
}

}  // namespace Platform
