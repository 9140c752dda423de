/*
 * Routes each fired signal to the declaration registered for its type. Firing and subscribing both
 * look the type up from this bus towards the root, so a handler added through a scene's bus may be
 * stored in a parent's declaration. The declaration then holds and calls the handlers, while the
 * bus reports misuse and unheard signals.
 */
#include "platform/signals/SignalBus.h"

#include "base/Log.h"
#include "platform/signals/SignalError.h"

namespace Platform {

SignalBus::SignalBus(std::weak_ptr<DiContainer> container, std::shared_ptr<SignalBus> parent)
    : _container(std::move(container)), _parent(std::move(parent)) {}

SignalBus::~SignalBus() {
    // Command handlers may sit on a parent's signals; take them off first.
    _commands.clear();
}

void SignalBus::Fail(const std::string& text) {
    Log::Error("SignalBus: " + text);
    throw SignalError(text);
}

SignalDeclaration& SignalBus::Declare(std::type_index type, const std::string& name) {
    if (_declarations.count(type))
        Fail("signal '" + name + "' is declared twice");
    // Looks upwards only, because a second declaration here would hide the parent's from this bus
    // and those below.
    if (_parent && _parent->Find(type))
        Fail("signal '" + name + "' is already declared in a parent container");
    auto declaration = std::make_shared<SignalDeclaration>(name);
    // Stays valid when the map rehashes, since the map stores only a pointer to the declaration.
    SignalDeclaration& ref = *declaration;
    _declarations.emplace(type, std::move(declaration));
    return ref;
}

SignalDeclaration* SignalBus::Find(std::type_index type) const {
    return FindShared(type).get();
}

// The nearest bus wins; null means that no bus up to the root declares the type.
std::shared_ptr<SignalDeclaration> SignalBus::FindShared(std::type_index type) const {
    for (const SignalBus* bus = this; bus; bus = bus->_parent.get()) {
        auto it = bus->_declarations.find(type);
        if (it != bus->_declarations.end())
            return it->second;
    }
    return nullptr;
}

void SignalBus::FireType(std::type_index type, const std::string& name, const void* signal) {
    // Held for the delivery: a handler may end the container that declared it.
    std::shared_ptr<SignalDeclaration> declaration = FindShared(type);
    if (!declaration)
        Fail("fired signal '" + name + "', which is not declared in this container or a parent");
    // Zero also covers a signal whose handlers have all been removed since.
    if (declaration->Deliver(signal) == 0 && !declaration->IsOptionalSubscriber())
        Log::Warning("SignalBus: fired signal '" + name + "' with no subscribers");
}

Subscription SignalBus::SubscribeType(std::type_index type, const std::string& name,
                                      SignalDeclaration::Handler handler) {
    std::shared_ptr<SignalDeclaration> declaration = FindShared(type);
    if (!declaration)
        Fail("subscribed to signal '" + name +
             "', which is not declared in this container or a parent");
    const std::uint64_t id = declaration->Add(std::move(handler));
    // Held weakly so that a subscription neither prolongs a scene's declaration nor touches it
    // once it is gone.
    std::weak_ptr<SignalDeclaration> weak = declaration;
    return Subscription([weak, id] {
        if (auto target = weak.lock())
            target->Remove(id);
    });
}

}  // namespace Platform
