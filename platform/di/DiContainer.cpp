/*
 * Answers lookups by walking from a container up through its parents to the nearest binding, whose
 * provider supplies the object and whose cast turns it into the requested contract. AddBinding
 * fills the map and records lifecycle hooks; Build then makes the NonLazy objects, Initialize runs
 * the start hooks, and Dispose runs the end hooks in reverse. The flags for these phases also
 * decide whether a late binding is made or initialized on arrival.
 */
#include "platform/di/DiContainer.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace Platform {

DiContainer::DiContainer(Private, std::shared_ptr<DiContainer> parent, Engine* engine, Scene* scene)
    : _parent(std::move(parent)), _engine(engine), _scene(scene) {}

DiContainer::~DiContainer() {
    // Runs before the members are destroyed, so the hooks still find the bindings and the parent
    // in place.
    Dispose();
}

std::shared_ptr<DiContainer> DiContainer::CreateRoot(Engine* engine) {
    return std::make_shared<DiContainer>(Private{}, nullptr, engine, nullptr);
}

std::shared_ptr<DiContainer> DiContainer::CreateChild(Scene* scene) {
    // The child co-owns this container, so a parent cannot be destroyed before its children.
    auto child = std::make_shared<DiContainer>(Private{}, shared_from_this(), _engine, scene);
    std::vector<DiContainer*> lineage;
    for (DiContainer* c = this; c; c = c->_parent.get())
        lineage.push_back(c);
    // Root first, so that what a parent installs is there for its children's installers.
    for (auto it = lineage.rbegin(); it != lineage.rend(); ++it)
        for (const auto& install : (*it)->_childInstallers)
            install(*child);
    return child;
}

DiContainer& DiContainer::Root() {
    DiContainer* c = this;
    while (c->_parent)
        c = c->_parent.get();
    return *c;
}

const Binding* DiContainer::Find(std::type_index type) const {
    for (const DiContainer* c = this; c; c = c->_parent.get()) {
        auto it = c->_bindings.find(type);
        if (it != c->_bindings.end())
            return &it->second;
    }
    return nullptr;
}

std::shared_ptr<void> DiContainer::ResolveType(std::type_index type, const std::string& name,
                                               bool required) {
    const Binding* binding = Find(type);
    if (!binding) {
        if (required)
            ResolveChain::Fail("Unable to resolve '" + name + "'");
        return nullptr;
    }
    // Copies: making the object may change the bindings.
    const ContractCast cast = binding->Bound.Cast;
    std::shared_ptr<Provider> provider = binding->Source;
    return cast(provider->Get());
}

// Only the map entry goes: _lifecycle keeps its own hold on the provider, so its hooks still run.
bool DiContainer::UnbindType(std::type_index type) {
    return _bindings.erase(type) != 0;
}

bool DiContainer::IsBound(const Provider& provider) const {
    return std::any_of(_bindings.begin(), _bindings.end(),
                       [&](const auto& entry) { return entry.second.Source.get() == &provider; });
}

void DiContainer::AddBinding(const std::vector<Contract>& contracts,
                             std::shared_ptr<Provider> provider, LifecycleHooks hooks) {
    // All contracts are checked before the first is inserted, so one that is already bound fails
    // with the map unchanged. Only this container's map counts, which lets a child hide a parent's
    // binding.
    for (const Contract& contract : contracts)
        if (_bindings.count(contract.Type))
            ResolveChain::Fail("'" + *contract.Name +
                               "' is already bound in this container (unbind it first)");
    for (const Contract& contract : contracts)
        _bindings.emplace(contract.Type, Binding{contract, provider});
    if (hooks.Initialize || hooks.Dispose) {
        _lifecycle.push_back({provider, hooks});
        if (_initialized && hooks.Initialize && !_disposed)
            hooks.Initialize(provider->Get().get());
    }
}

void DiContainer::AddNonLazy(std::shared_ptr<Provider> provider) {
    if (_built)
        provider->Get();
    else
        _nonLazy.push_back(std::move(provider));
}

void DiContainer::InjectComponent(Component& component) {
    ResolveChain::Guard guard(typeid(component), &component.GetGameObject().Name());
    component.Inject(*this);
}

GameObject& DiContainer::Instantiate(const TemplateBuilder& build, std::string name,
                                     Transform* parent) {
    if (!_engine)
        ResolveChain::Fail("Unable to instantiate '" + name + "': the container has no engine");
    return _engine->Instantiate(build, std::move(name), parent, this, parent ? nullptr : _scene);
}

void DiContainer::AddChildInstaller(std::function<void(DiContainer&)> install) {
    _childInstallers.push_back(std::move(install));
}

void DiContainer::Build() {
    if (_built)
        return;
    // Set before making anything, so that a NonLazy binding added meanwhile is made at once
    // instead of joining a list already taken.
    _built = true;
    auto pending = std::move(_nonLazy);
    _nonLazy.clear();
    // Skips a provider whose contracts were all unbound after NonLazy; one remaining contract is
    // enough to make it.
    for (auto& provider : pending)
        if (IsBound(*provider))
            provider->Get();
}

void DiContainer::Initialize() {
    Build();
    if (_initialized || _disposed)
        return;
    _initialized = true;
    // By index: an Initialize may bind more (those run at once, in AddBinding).
    const std::size_t count = _lifecycle.size();
    // With three entries, a fourth bound by the first Initialize stays outside count and so is not
    // initialized twice.
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, since a binding added during Initialize may move the vector's storage.
        Lifecycle entry = _lifecycle[i];
        if (entry.Hooks.Initialize)
            entry.Hooks.Initialize(entry.Source->Get().get());
    }
}

void DiContainer::Dispose() {
    if (_disposed)
        return;
    _disposed = true;
    auto entries = _lifecycle;
    // Peek keeps an object from being made just to be disposed: of A, B and C with B never made, C
    // and then A are disposed.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->Hooks.Dispose)
            if (auto object = it->Source->Peek())
                it->Hooks.Dispose(object.get());
}

}  // namespace Platform
