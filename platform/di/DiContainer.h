#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Injector.h"
#include "platform/di/Binding.h"
#include "platform/di/Injection.h"
#include "platform/di/TypeName.h"

namespace Platform {

class Component;
class GameObject;
class Scene;
class Transform;
template <typename TContract>
class ContractBinder;
template <typename TConcrete>
class ConcreteBinder;

/// The service container. A root container lives for the whole run; each loaded scene has a
/// child whose parent is the root. Lookups fall back to the parent; a child's binding hides
/// its parent's without changing it. Objects are made in the container that holds their
/// binding, with that container's bindings, and shared by its children.
///
/// A class declares what it needs in a public `void Inject(DiContainer&)` that fills its
/// fields (`_windowManager = container.Resolve<WindowManager>();`); the container calls it when
/// it makes or injects the object, then `Construct()` when the class has one. Errors (unbound,
/// circular, bound twice) log one line and throw DiError naming the chain being built.
///
/// Always held in a std::shared_ptr (CreateRoot, CreateChild). What it makes must not hold a
/// shared_ptr to it: keep the DiContainer& given to Inject as a plain pointer, or a Live<T>.
/// Main thread only.
class DiContainer final : public std::enable_shared_from_this<DiContainer>, public Injector {
    struct Private {};

public:
    DiContainer(Private, std::shared_ptr<DiContainer> parent, Engine* engine, Scene* scene);
    ~DiContainer();
    DiContainer(const DiContainer&) = delete;
    DiContainer& operator=(const DiContainer&) = delete;

    /// A root container; the engine (optional) is needed for components and templates.
    static std::shared_ptr<DiContainer> CreateRoot(Engine* engine = nullptr);
    /// A child container, for the given scene when it is a scene's (its components on new
    /// objects go there). Every child installer of this container and its parents runs on it.
    std::shared_ptr<DiContainer> CreateChild(Scene* scene = nullptr);

    /// The parent container; null for the root.
    DiContainer* Parent() const { return _parent.get(); }
    /// The root of this container's family (itself for the root).
    DiContainer& Root();
    /// The engine given to the root; null when there is none.
    Engine* GetEngine() const { return _engine; }
    /// The scene of a scene container; null for the root.
    Scene* GetScene() const { return _scene; }

    // Binding. Each contract is bound at most once per container.

    /// Starts a binding of T: `.AsSingle()`, `.To<C>().AsSingle()`, `.FromInstance(ptr)`,
    /// `.FromNewComponentOnNewGameObject()`, `.FromMethod(fn)`, then `.NonLazy()` if wanted.
    template <typename T>
    ContractBinder<T> Bind();
    /// Binds T and the listed interfaces of it to one shared object. When T is an
    /// IInitializable or IDisposable, its Initialize runs when this container starts and its
    /// Dispose when it ends.
    template <typename T, typename... TInterfaces>
    ConcreteBinder<T> BindInterfacesAndSelfTo();
    /// Whether T is bound here or in a parent.
    template <typename T>
    bool HasBinding() const {
        return Find(typeid(T)) != nullptr;
    }
    /// Whether T is bound in this container itself.
    template <typename T>
    bool HasLocalBinding() const {
        return _bindings.count(typeid(T)) != 0;
    }
    /// Removes this container's binding of T (a parent's stays); false when there was none.
    /// The object made for it lives on in whoever still holds it.
    template <typename T>
    bool Unbind() {
        return UnbindType(typeid(T));
    }

    // Resolving.

    /// The object bound to T here or in a parent, made on first need; fails loudly when T is
    /// unbound. Shared ownership, except for components, which their objects own.
    template <typename T>
    std::shared_ptr<T> Resolve() {
        return Typed<T>(ResolveType(typeid(T), TypeName::Of<T>(), true));
    }
    /// Like Resolve, but null when T is unbound.
    template <typename T>
    std::shared_ptr<T> TryResolve() {
        return Typed<T>(ResolveType(typeid(T), TypeName::Of<T>(), false));
    }
    /// Injects an object made elsewhere (given by reference or shared_ptr): its Inject, then
    /// its Construct.
    template <typename T>
    void Inject(T& object) {
        InjectInto(*this, object);
    }
    template <typename T>
    void Inject(std::shared_ptr<T>& object) {
        InjectInto(*this, *object);
    }
    template <typename T>
    void Inject(const std::shared_ptr<T>& object) {
        InjectInto(*this, *object);
    }
    /// Injects one component of an object being built (the engine calls this); Construct is
    /// the engine's to call.
    void InjectComponent(Component& component) override;
    /// Builds an object tree from a template, every component injected from this container,
    /// in this container's scene (the parent's scene when a parent is given; for the root, the
    /// active scene). Needs an engine.
    GameObject& Instantiate(const TemplateBuilder& build, std::string name,
                            Transform* parent = nullptr);

    // Lifecycle.

    /// Runs `install` on every container created below this one (e.g. its own signal bus).
    void AddChildInstaller(std::function<void(DiContainer&)> install);
    /// Ends installation: makes the NonLazy bindings, in binding order. Later NonLazy bindings
    /// are made at once.
    void Build();
    /// Calls Initialize on the classes bound with their interfaces, in binding order (those
    /// bound later are initialized at once). Builds first if needed.
    void Initialize();
    /// Calls Dispose on them in reverse order; once. The destructor does it if nobody did.
    void Dispose();
    /// Whether Build has run.
    bool IsBuilt() const { return _built; }

    // Used by the binders.
    void AddBinding(const std::vector<Contract>& contracts, std::shared_ptr<Provider> provider,
                    LifecycleHooks hooks);
    void AddNonLazy(std::shared_ptr<Provider> provider);

private:
    struct Lifecycle {
        std::shared_ptr<Provider> Source;
        LifecycleHooks Hooks;
    };

    template <typename T>
    static std::shared_ptr<T> Typed(std::shared_ptr<void>&& object) {
        T* typed = static_cast<T*>(object.get());
        return std::shared_ptr<T>(std::move(object), typed);
    }
    const Binding* Find(std::type_index type) const;
    std::shared_ptr<void> ResolveType(std::type_index type, const std::string& name, bool required);
    bool UnbindType(std::type_index type);
    bool IsBound(const Provider& provider) const;

    std::shared_ptr<DiContainer> _parent;
    Engine* _engine;
    Scene* _scene;
    std::unordered_map<std::type_index, Binding> _bindings;
    std::vector<std::shared_ptr<Provider>> _nonLazy;
    std::vector<Lifecycle> _lifecycle;
    std::vector<std::function<void(DiContainer&)>> _childInstallers;
    bool _built = false;
    bool _initialized = false;
    bool _disposed = false;
};

}  // namespace Platform

#include "platform/di/Binder.h"
