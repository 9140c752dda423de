/*
 * Checks a dependency container through small types that count their constructions or journal the
 * calls they get, so each test can compare order, identity and error text. The first tests use a
 * root container made without an engine and cover lazy creation, parent fallback, unbinding,
 * injection and failure chains. The later ones give the root the engine, so that it can fill
 * component trees and make objects in scenes. Counters such as Counted::Made are static and
 * outlive a test, so a test that reads one sets it to zero first.
 */
#include "platform/di/DiContainer.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "platform/di/DiError.h"
#include "platform/di/Live.h"
#include "support/EngineTest.h"

using namespace Platform;
using Journal = std::vector<std::string>;

// Named (not anonymous) so that the error texts read as they would in the game.
namespace DiTest {

// Only the default constructor counts. An implicit copy would leave Made unchanged, so the number
// stands for objects made from scratch.
struct Counted {
    static inline int Made = 0;
    Counted() { ++Made; }
};

class IService {
public:
    virtual ~IService() = default;
    virtual int Value() const = 0;
};

class IOther {
public:
    virtual ~IOther() = default;
    virtual int Other() const = 0;
};

struct Service final : IService {
    int Value() const override { return 1; }
};

// The interface is not the first base, so its pointer differs from the object's.
struct Both final : Counted, IOther, IService {
    int Value() const override { return 2; }
    int Other() const override { return 3; }
};

struct Config {
    int Level = 0;
};

// Records the order of its calls and what it was given.
struct Client {
    Journal Calls;
    std::shared_ptr<Config> Settings;
    void Inject(DiContainer& container) {
        Calls.push_back("Inject");
        Settings = container.Resolve<Config>();
    }
    // The text depends on Settings, so the journal shows that Inject had already filled the
    // member, not merely that it was called earlier.
    void Construct() { Calls.push_back(Settings ? "Construct(injected)" : "Construct(empty)"); }
};

// Left unbound to start a failure; the chain test binds it afterwards to show that the container
// recovers.
struct Missing {};
struct NeedsMissing {
    void Inject(DiContainer& container) { container.Resolve<Missing>(); }
};
struct Middle {
    void Inject(DiContainer& container) { container.Resolve<NeedsMissing>(); }
};
// Top needs Middle, which needs NeedsMissing, which needs Missing. The failure therefore starts
// three builds deep, and its text must list them from the innermost outwards.
struct Top {
    void Inject(DiContainer& container) { container.Resolve<Middle>(); }
};

// Declared ahead because Pong's Inject names Ping before Ping is defined; each of the two needs
// the other.
struct Ping;
struct Pong {
    void Inject(DiContainer& container) { container.Resolve<Ping>(); }
};
struct Ping {
    void Inject(DiContainer& container) { container.Resolve<Pong>(); }
};

// Keeps one contract in two ways: Current looks the binding up again when it is used, while Copy
// stays with the object resolved during injection.
struct Holder {
    Live<Config> Current;
    std::shared_ptr<Config> Copy;
    void Inject(DiContainer& container) {
        Current = Live<Config>(container);
        Copy = container.Resolve<Config>();
    }
};

}  // namespace DiTest

using namespace DiTest;

class DiContainerTest : public ::testing::Test {
protected:
    // Several tests provoke errors that the container logs. Stderr is silenced for the life of the
    // fixture and switched on again by its destructor.
    DiContainerTest() { Log::SetStderr(false); }
    ~DiContainerTest() override { Log::SetStderr(true); }
    std::shared_ptr<DiContainer> root = DiContainer::CreateRoot();
};

TEST_F(DiContainerTest, SingleIsMadeLazilyOnceAndInjectedBeforeConstruct) {
    Counted::Made = 0;
    root->Bind<Counted>().AsSingle();
    root->Bind<Config>().AsSingle();
    root->Bind<Client>().AsSingle();
    EXPECT_EQ(Counted::Made, 0);
    auto first = root->Resolve<Counted>();
    EXPECT_EQ(Counted::Made, 1);
    EXPECT_EQ(root->Resolve<Counted>(), first);
    EXPECT_EQ(Counted::Made, 1);

    auto client = root->Resolve<Client>();
    EXPECT_EQ(client->Calls, (Journal{"Inject", "Construct(injected)"}));
    // Compares pointers, not levels: the Config that Client received during Inject is the same
    // single a direct Resolve returns.
    EXPECT_EQ(client->Settings, root->Resolve<Config>());
    EXPECT_EQ(root->Resolve<Client>()->Calls.size(), 2u);  // not injected twice
}

TEST_F(DiContainerTest, InterfaceResolvesToItsBoundClass) {
    root->Bind<IService>().To<Service>().AsSingle();
    EXPECT_EQ(root->Resolve<IService>()->Value(), 1);
    EXPECT_FALSE(root->HasBinding<Service>());  // only the contract is bound
}

TEST_F(DiContainerTest, NonLazyBindingIsMadeWhenTheContainerIsBuilt) {
    Counted::Made = 0;
    root->Bind<Counted>().AsSingle().NonLazy();
    EXPECT_EQ(Counted::Made, 0);
    root->Build();
    EXPECT_EQ(Counted::Made, 1);
    root->Resolve<Counted>();
    EXPECT_EQ(Counted::Made, 1);

    // Bound once the container is built: made at once.
    auto child = root->CreateChild();
    // Built while still empty, so that the Bind below meets a container that is already built. The
    // child's binding makes its own object beside the root's, which takes Made from 1 to 2 without
    // a Resolve.
    child->Build();
    child->Bind<Counted>().AsSingle().NonLazy();
    EXPECT_EQ(Counted::Made, 2);
}

TEST_F(DiContainerTest, ClassAndItsInterfacesShareOneInstance) {
    Counted::Made = 0;
    root->BindInterfacesAndSelfTo<Both, IService, IOther>().AsSingle();
    auto self = root->Resolve<Both>();
    auto service = root->Resolve<IService>();
    auto other = root->Resolve<IOther>();
    EXPECT_EQ(Counted::Made, 1);
    // The cast moves the pointer to the IService part of the object. Handing out the object's own
    // address under the interface type would fail here, and calling Value() through it would be
    // undefined.
    EXPECT_EQ(service.get(), static_cast<IService*>(self.get()));
    EXPECT_EQ(other.get(), static_cast<IOther*>(self.get()));
    EXPECT_EQ(service->Value(), 2);
    EXPECT_EQ(other->Other(), 3);
}

TEST_F(DiContainerTest, ChildFallsBackToParentAndOverridesWithoutChangingIt) {
    root->Bind<Config>().FromInstance(std::make_shared<Config>(Config{1}));
    root->Bind<Client>().AsSingle();
    auto child = root->CreateChild();
    auto sibling = root->CreateChild();
    EXPECT_EQ(child->Resolve<Config>()->Level, 1);

    child->Bind<Config>().FromInstance(std::make_shared<Config>(Config{2}));
    EXPECT_EQ(child->Resolve<Config>()->Level, 2);
    EXPECT_EQ(root->Resolve<Config>()->Level, 1);
    EXPECT_EQ(sibling->Resolve<Config>()->Level, 1);

    // The parent's single is made in the parent, with the parent's bindings, and shared.
    auto client = child->Resolve<Client>();
    // The child's own Config has level 2, so reading 1 shows that Inject was given the root.
    // Otherwise the content of this shared single would depend on which child asked for it first.
    EXPECT_EQ(client->Settings->Level, 1);
    EXPECT_EQ(sibling->Resolve<Client>(), client);
    EXPECT_EQ(root->Resolve<Client>(), client);
}

TEST_F(DiContainerTest, UnbindAndRebindAtRunTime) {
    root->Bind<Config>().FromInstance(std::make_shared<Config>(Config{1}));
    auto child = root->CreateChild();
    EXPECT_FALSE(child->Unbind<Config>());  // a child cannot remove its parent's binding
    // HasBinding also looks in the parents, while HasLocalBinding looks only in the container
    // itself.
    EXPECT_TRUE(child->HasBinding<Config>());
    EXPECT_FALSE(child->HasLocalBinding<Config>());

    auto first = root->Resolve<Config>();
    EXPECT_TRUE(root->Unbind<Config>());
    EXPECT_FALSE(root->HasBinding<Config>());
    EXPECT_EQ(root->TryResolve<Config>(), nullptr);
    EXPECT_THROW(child->Resolve<Config>(), DiError);
    EXPECT_EQ(first->Level, 1);  // what was handed out lives on

    root->Bind<Config>().FromInstance(std::make_shared<Config>(Config{2}));
    // The same child failed to resolve a moment ago. It follows the root's bindings at each call
    // and remembers neither the old object nor the failure.
    EXPECT_EQ(child->Resolve<Config>()->Level, 2);
}

TEST_F(DiContainerTest, BindingTheSameContractTwiceFailsLoudly) {
    LogCapture log;
    root->Bind<Config>().AsSingle();
    try {
        root->Bind<Config>().AsSingle();
        FAIL() << "no error";
    } catch (const DiError& e) {
        EXPECT_STREQ(e.what(),
                     "'DiTest::Config' is already bound in this container (unbind it first)");
    }
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "DiContainer: 'DiTest::Config' is already bound in "
                        "this container (unbind it first)"));
}

TEST_F(DiContainerTest, InstanceIsInjectedAtFirstResolveUnlessToldNot) {
    root->Bind<Config>().AsSingle();
    auto injected = std::make_shared<Client>();
    auto plain = std::make_shared<Client>();
    root->Bind<Client>().FromInstance(injected);
    auto child = root->CreateChild();
    // This binding hides the root's for the child, so the two Client objects can be resolved side
    // by side under different injection rules.
    child->Bind<Client>().FromInstance(plain).WithoutInjection();

    EXPECT_TRUE(injected->Calls.empty());  // not at binding time
    EXPECT_EQ(root->Resolve<Client>(), injected);
    EXPECT_EQ(injected->Calls, (Journal{"Inject", "Construct(injected)"}));
    EXPECT_EQ(child->Resolve<Client>(), plain);
    EXPECT_TRUE(plain->Calls.empty());

    // Injecting it later by hand, as a load action does before using it.
    child->Inject(plain);
    // The child has no Config of its own, so an injection by hand also falls back to the root's
    // binding.
    EXPECT_EQ(plain->Calls, (Journal{"Inject", "Construct(injected)"}));
}

TEST_F(DiContainerTest, InjectsAnObjectMadeElsewhere) {
    root->Bind<Config>().FromInstance(std::make_shared<Config>(Config{7}));
    Client client;
    root->Inject(client);
    EXPECT_EQ(client.Calls, (Journal{"Inject", "Construct(injected)"}));
    EXPECT_EQ(client.Settings->Level, 7);
}

TEST_F(DiContainerTest, ResolveErrorNamesTheWholeChain) {
    root->Bind<Top>().AsSingle();
    root->Bind<Middle>().AsSingle();
    root->Bind<NeedsMissing>().AsSingle();
    LogCapture log;
    const std::string expected =
        "Unable to resolve 'DiTest::Missing' while building 'DiTest::NeedsMissing' while "
        "building 'DiTest::Middle' while building 'DiTest::Top'";
    try {
        root->Resolve<Top>();
        FAIL() << "no error";
    } catch (const DiError& e) {
        EXPECT_EQ(e.what(), expected);
    }
    EXPECT_TRUE(log.Has(LogLevel::Error, "DiContainer: " + expected));
    // The exception passes through three nested builds on its way out, but the error is logged
    // once, not once per level.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    // Nothing half-made was kept, and the chain was unwound.
    root->Bind<Missing>().AsSingle();
    EXPECT_NO_THROW(root->Resolve<Top>());
    // Depth is read without naming a container, so the chain is shared state. An entry left behind
    // by the throw above would still be counted here.
    EXPECT_EQ(ResolveChain::Depth(), 0u);
}

TEST_F(DiContainerTest, CircularDependencyIsReportedInsteadOfRecursing) {
    root->Bind<Ping>().AsSingle();
    root->Bind<Pong>().AsSingle();
    try {
        // Building Ping resolves Pong, whose Inject resolves Ping again while the first Ping is
        // still unfinished. Without a check on what is being built, the two Inject methods would
        // call each other until the stack ran out.
        root->Resolve<Ping>();
        FAIL() << "no error";
    } catch (const DiError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Circular dependency: 'DiTest::Ping' is needed to build itself while building "
                  "'DiTest::Pong' while building 'DiTest::Ping'");
    }
}

TEST_F(DiContainerTest, LiveResolvesTheCurrentBindingAfterARebind) {
    root->Bind<Config>().FromInstance(std::make_shared<Config>(Config{1}));
    root->Bind<Holder>().AsSingle();
    auto scene = root->CreateChild();
    // Asked for through the scene but bound in the root, so the Live member follows the root's
    // Config, which is replaced below.
    auto holder = scene->Resolve<Holder>();
    EXPECT_EQ(holder->Current->Level, 1);

    root->Unbind<Config>();
    EXPECT_FALSE(holder->Current.IsBound());
    EXPECT_THROW(holder->Current.Get(), DiError);
    root->Bind<Config>().FromInstance(std::make_shared<Config>(Config{2}));
    EXPECT_EQ(holder->Current->Level, 2);
    EXPECT_EQ(holder->Copy->Level, 1);  // a copy taken at creation stays old
}

TEST_F(DiContainerTest, FromMethodMakesOnceWithTheContainer) {
    int calls = 0;
    root->Bind<Config>().FromMethod([&](DiContainer&) {
        ++calls;
        return std::make_shared<Config>(Config{5});
    });
    // Two resolves give equal pointers after a single call, so the result of the method is kept
    // even without AsSingle.
    EXPECT_EQ(root->Resolve<Config>(), root->Resolve<Config>());
    EXPECT_EQ(calls, 1);
}

// Components, templates and objects that survive scene loads.

namespace DiTest {

struct Model {
    int Value = 42;
};

class Widget : public Component {
public:
    Widget(Journal& journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    void Inject(DiContainer& container) override {
        _model = container.Resolve<Model>();
        _journal.push_back(_name + ".Inject");
    }
    void Construct() override { _journal.push_back(_name + ".Construct"); }
    void Awake() override {
        // A widget woken before its injection writes "-" here, so a wrong order shows up in the
        // journal instead of dereferencing null.
        _journal.push_back(_name + ".Awake(" + (_model ? std::to_string(_model->Value) : "-") +
                           ")");
    }
    std::shared_ptr<Model> _model;

private:
    Journal& _journal;
    std::string _name;
};

class NeedsMissingComponent : public Component {
public:
    void Inject(DiContainer& container) override { container.Resolve<Missing>(); }
};

class Hub : public Component {
public:
    static inline int Awoken = 0;
    void Inject(DiContainer& container) override { _model = container.Resolve<Model>(); }
    void Awake() override { ++Awoken; }
    std::shared_ptr<Model> _model;
};

}  // namespace DiTest

class DiContainerEngineTest : public TestSupport::EngineTest {
protected:
    // The base class is constructed before this member, so Engine is ready when its address is
    // taken.
    std::shared_ptr<DiContainer> root = DiContainer::CreateRoot(&Engine);
};

TEST_F(DiContainerEngineTest, TemplateIsInjectedIntoEveryComponentBeforeAnyAwake) {
    root->Bind<Model>().AsSingle();
    GameObject& popup = root->Instantiate(
        [&](GameObject& r) {
            r.AddComponent<Widget>(journal, "root");
            GameObject& child = r.CreateChild("child");
            child.AddComponent<Widget>(journal, "child");
            child.CreateChild("leaf").AddComponent<Widget>(journal, "leaf");
        },
        "popup");
    // Injection goes down the tree from root to leaf, with Construct directly after each Inject,
    // and only then does the Awake pass begin. An Awake may therefore use other components of the
    // template and find them injected.
    EXPECT_EQ(journal, (Journal{"root.Inject", "root.Construct", "child.Inject", "child.Construct",
                                "leaf.Inject", "leaf.Construct", "root.Awake(42)",
                                "child.Awake(42)", "leaf.Awake(42)"}));
    EXPECT_EQ(&popup.GetScene(), &ActiveScene());

    // Under a parent, in the parent's scene.
    GameObject& under =
        root->Instantiate([&](GameObject& r) { r.AddComponent<Widget>(journal, "x"); }, "under",
                          &popup.GetTransform());
    EXPECT_EQ(under.GetTransform().Parent(), &popup.GetTransform());
    EXPECT_NE(under.GetComponent<Widget>()->_model, nullptr);
}

TEST_F(DiContainerEngineTest, ResolveErrorInAComponentNamesItAndItsObject) {
    try {
        root->Instantiate([](GameObject& r) { r.AddComponent<NeedsMissingComponent>(); },
                          "PopupOnlyText");
        FAIL() << "no error";
    } catch (const DiError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to resolve 'DiTest::Missing' while building "
                  "'DiTest::NeedsMissingComponent' on 'PopupOnlyText'");
    }
}

TEST_F(DiContainerEngineTest, RootComponentOnNewObjectSurvivesSceneLoads) {
    Engine.Scenes().Register("Other", [](Scene&) {});
    Hub::Awoken = 0;
    root->Bind<Model>().AsSingle();
    root->Bind<Hub>().FromNewComponentOnNewGameObject().NonLazy();
    root->Build();  // made at once though nothing resolves it
    EXPECT_EQ(Hub::Awoken, 1);
    Hub* hub = Engine.FindObjectOfType<Hub>();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->GetGameObject().Name(), "DiTest::Hub");
    // An object made by the root goes to the persistent scene, which is why it outlives the load
    // of "Other" below.
    EXPECT_EQ(&hub->GetGameObject().GetScene(), &Engine.Scenes().PersistentScene());
    EXPECT_EQ(hub->_model, root->Resolve<Model>());

    Engine.Scenes().LoadSceneAsync("Other");
    Engine.Step(0.1f);
    EXPECT_EQ(Engine.Scenes().ActiveScene()->Name(), "Other");
    // Same address and still one Awake: the component was carried over the load, not destroyed and
    // made again.
    EXPECT_EQ(root->Resolve<Hub>().get(), hub);
    EXPECT_EQ(Hub::Awoken, 1);
}

TEST_F(DiContainerEngineTest, DestroyedBoundComponentIsReportedNotHandedOut) {
    auto scene = root->CreateChild(&ActiveScene());
    scene->Bind<Model>().AsSingle();
    scene->Bind<Hub>().FromNewComponentOnNewGameObject();
    auto hub = scene->Resolve<Hub>();
    EXPECT_EQ(&hub->GetGameObject().GetScene(), &ActiveScene());
    Engine.Destroy(hub->GetGameObject());
    Engine.Step(0.1f);
    // The binding is still there, only its component is gone. Resolve neither returns the old
    // pointer nor quietly makes a second Hub, so the caller learns that the object was destroyed.
    EXPECT_THROW(scene->Resolve<Hub>(), DiError);
}
