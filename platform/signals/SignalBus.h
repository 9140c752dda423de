#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "base/Subscription.h"
#include "platform/di/DiContainer.h"
#include "platform/di/TypeName.h"
#include "platform/signals/SignalDeclaration.h"

namespace Platform {

/// Typed signals from whoever fires them to the commands and subscribers bound to them.
/// A signal is a plain class (payload in read-only members); its class is its identity.
///
/// One bus per container: the root's, and one per scene container over it
/// (SignalBusInstaller). A signal is declared on one bus and is seen from that bus and the
/// buses below it: a scene's signal exists only while its scene is loaded, and a scene can
/// fire, subscribe to and bind commands to the root's signals. Delivery is synchronous, in
/// the order the handlers were added. Misuse (undeclared, declared twice) logs an error line
/// and throws SignalError. Main thread only.
class SignalBus {
public:
    /// A bus whose commands the given container makes; signals not declared here are looked
    /// up in `parent`.
    SignalBus(std::weak_ptr<DiContainer> container, std::shared_ptr<SignalBus> parent);
    ~SignalBus();
    SignalBus(const SignalBus&) = delete;
    SignalBus& operator=(const SignalBus&) = delete;

    /// The bus of the parent container; null for the root's.
    SignalBus* Parent() const { return _parent.get(); }

    /// Declares a signal class on this bus, before anything fires or subscribes to it. Chain
    /// `.OptionalSubscriber()` to make firing it unheard silent instead of a warning.
    template <typename TSignal>
    SignalDeclaration& DeclareSignal() {
        return Declare(typeid(TSignal), TypeName::Of<TSignal>());
    }
    /// Whether the signal is declared here or in a parent bus.
    template <typename TSignal>
    bool IsDeclared() const {
        return Find(typeid(TSignal)) != nullptr;
    }

    /// Delivers the signal to its bound commands and subscribers and returns after all ran.
    /// Unheard, it logs a warning naming it unless declared with an optional subscriber.
    template <typename TSignal>
    void Fire(const TSignal& signal) {
        FireType(typeid(TSignal), TypeName::Of<TSignal>(), &signal);
    }
    /// Fires a default-made signal (one without payload).
    template <typename TSignal>
    void Fire() {
        Fire(TSignal{});
    }

    /// Calls `handler` (taking `const TSignal&`, or nothing) on every fire until the returned
    /// subscription is reset or destroyed. Resetting it twice, or after the bus or scene is
    /// gone, is harmless.
    template <typename TSignal, typename THandler>
    Subscription Subscribe(THandler handler) {
        SignalDeclaration::Handler call;
        if constexpr (std::invocable<THandler&, const TSignal&>) {
            call = [handler = std::move(handler)](const void* signal) mutable {
                handler(*static_cast<const TSignal*>(signal));
            };
        } else {
            static_assert(std::invocable<THandler&>,
                          "a signal handler takes the signal (const&) or nothing");
            call = [handler = std::move(handler)](const void*) mutable { handler(); };
        }
        return SubscribeType(typeid(TSignal), TypeName::Of<TSignal>(), std::move(call));
    }

    /// Binds a command class to a signal: at the first fire the container of this bus makes
    /// one TCommand (injected; bound there as a single unless it already is), and every fire
    /// calls its `Execute(signal)`, or `Execute()` when it takes nothing.
    template <typename TSignal, typename TCommand>
    void BindCommand() {
        BindCommandWith<TSignal, TCommand>([](TCommand& command, const TSignal& signal) {
            if constexpr (requires { command.Execute(signal); }) {
                command.Execute(signal);
            } else {
                static_assert(
                    requires { command.Execute(); },
                    "the command needs Execute(const TSignal&) or Execute()");
                command.Execute();
            }
        });
    }
    /// As BindCommand, but `Execute` is given one payload value of the signal, picked by
    /// `member`: a member pointer (`&NeedMoreCoinsSignal::Amount`, data or getter) or any
    /// function of the signal.
    template <typename TSignal, typename TCommand, typename TMember>
    void BindCommand(TMember member) {
        BindCommandWith<TSignal, TCommand>([member](TCommand& command, const TSignal& signal) {
            command.Execute(std::invoke(member, signal));
        });
    }

private:
    template <typename TSignal, typename TCommand, typename TCall>
    void BindCommandWith(TCall call) {
        std::shared_ptr<DiContainer> container = _container.lock();
        BUMPER_ASSERT(container, "SignalBus::BindCommand after its container ended");
        if (!container->HasLocalBinding<TCommand>())
            container->Bind<TCommand>().AsSingle();
        // The container owns the command; the bus only knows where to find it.
        std::weak_ptr<DiContainer> weak = _container;
        _commands.push_back(Subscribe<TSignal>([weak, call](const TSignal& signal) {
            if (auto owner = weak.lock())
                call(*owner->Resolve<TCommand>(), signal);
        }));
    }

    SignalDeclaration& Declare(std::type_index type, const std::string& name);
    SignalDeclaration* Find(std::type_index type) const;
    std::shared_ptr<SignalDeclaration> FindShared(std::type_index type) const;
    void FireType(std::type_index type, const std::string& name, const void* signal);
    Subscription SubscribeType(std::type_index type, const std::string& name,
                               SignalDeclaration::Handler handler);
    [[noreturn]] static void Fail(const std::string& text);

    std::weak_ptr<DiContainer> _container;
    std::shared_ptr<SignalBus> _parent;
    std::unordered_map<std::type_index, std::shared_ptr<SignalDeclaration>> _declarations;
    std::vector<Subscription> _commands;  // handlers of bound commands, gone with this bus
};

}  // namespace Platform
