#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/di/Binding.h"
#include "platform/di/BindingOptions.h"
#include "platform/di/ComponentProvider.h"
#include "platform/di/DiContainer.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/InstanceProvider.h"
#include "platform/di/MethodProvider.h"
#include "platform/di/SingleProvider.h"

namespace Platform {

/// The second step of a binding, once its concrete class is known: where the object comes
/// from. Every call here puts the binding into the container.
template <typename TConcrete>
class [[nodiscard]] ConcreteBinder {
public:
    ConcreteBinder(DiContainer& container, std::vector<Contract> contracts, bool withLifecycle)
        : _container(container), _contracts(std::move(contracts)), _withLifecycle(withLifecycle) {}

    /// One object made with `new TConcrete()` at the first resolve, injected by this container,
    /// shared by everything that resolves it here or in a child container.
    BindingOptions AsSingle() {
        static_assert(!std::is_abstract_v<TConcrete>, "bind an interface To<a concrete class>()");
        return Add(std::make_shared<SingleProvider<TConcrete>>(_container));
    }
    /// The given object (not null); injected at its first resolve unless WithoutInjection.
    BindingOptions FromInstance(std::shared_ptr<TConcrete> instance) {
        if (!instance)
            ResolveChain::Fail("Binding '" + TypeName::Of<TConcrete>() + "' to a null instance");
        return Add(std::make_shared<InstanceProvider<TConcrete>>(_container, std::move(instance)));
    }
    /// One component made on a new object of its own at the first resolve (see
    /// ComponentProvider: at the root that object survives scene loads).
    BindingOptions FromNewComponentOnNewGameObject() {
        static_assert(std::is_base_of_v<Component, TConcrete>,
                      "only a component lives on an object");
        return Add(std::make_shared<ComponentProvider<TConcrete>>(
            _container, _container.GetEngine(), _container.GetScene()));
    }
    /// One object made by `method` at the first resolve; the method injects what it makes.
    BindingOptions FromMethod(std::function<std::shared_ptr<TConcrete>(DiContainer&)> method) {
        return Add(std::make_shared<MethodProvider<TConcrete>>(_container, std::move(method)));
    }

private:
    BindingOptions Add(std::shared_ptr<Provider> provider) {
        LifecycleHooks hooks;
        if constexpr (std::is_base_of_v<IInitializable, TConcrete>) {
            if (_withLifecycle)
                hooks.Initialize = [](void* object) {
                    static_cast<IInitializable&>(*static_cast<TConcrete*>(object)).Initialize();
                };
        }
        if constexpr (std::is_base_of_v<IDisposable, TConcrete>) {
            if (_withLifecycle)
                hooks.Dispose = [](void* object) {
                    static_cast<IDisposable&>(*static_cast<TConcrete*>(object)).Dispose();
                };
        }
        _container.AddBinding(_contracts, provider, hooks);
        return BindingOptions(_container, std::move(provider));
    }

    DiContainer& _container;
    std::vector<Contract> _contracts;
    bool _withLifecycle;
};

/// The first step of a binding, `container.Bind<T>()`: name the concrete class with To<C>(),
/// or, when T is itself concrete, say at once where it comes from.
template <typename TContract>
class [[nodiscard]] ContractBinder {
public:
    explicit ContractBinder(DiContainer& container) : _container(container) {}

    /// Answers the contract with the class TConcrete (TContract itself or a class derived from
    /// it).
    template <typename TConcrete>
    ConcreteBinder<TConcrete> To() {
        static_assert(std::is_base_of_v<TContract, TConcrete>,
                      "the concrete class must derive from the contract");
        return ConcreteBinder<TConcrete>(_container, {Contract::Of<TContract, TConcrete>()}, false);
    }

    /// The contract's own class as a single (see ConcreteBinder::AsSingle).
    BindingOptions AsSingle() { return To<TContract>().AsSingle(); }
    /// The given object, of the contract's class or one derived from it.
    template <typename TConcrete>
    BindingOptions FromInstance(std::shared_ptr<TConcrete> instance) {
        return To<TConcrete>().FromInstance(std::move(instance));
    }
    BindingOptions FromNewComponentOnNewGameObject() {
        return To<TContract>().FromNewComponentOnNewGameObject();
    }
    BindingOptions FromMethod(std::function<std::shared_ptr<TContract>(DiContainer&)> method) {
        return To<TContract>().FromMethod(std::move(method));
    }

private:
    DiContainer& _container;
};

template <typename T>
ContractBinder<T> DiContainer::Bind() {
    return ContractBinder<T>(*this);
}

template <typename T, typename... TInterfaces>
ConcreteBinder<T> DiContainer::BindInterfacesAndSelfTo() {
    static_assert((std::is_base_of_v<TInterfaces, T> && ...),
                  "every interface must be a base of the class");
    return ConcreteBinder<T>(*this, {Contract::Of<T, T>(), Contract::Of<TInterfaces, T>()...},
                             true);
}

}  // namespace Platform
