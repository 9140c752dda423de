/*
 * Checks the signal bus at two levels. The first fixture installs one bus in a bare root container
 * and fires at commands and lambdas that write to a shared ledger or a local journal, so delivery
 * order can be compared as one list of strings. The second loads real scenes, whose buses have the
 * root bus as parent, and checks which signals are visible from where and what goes away with a
 * scene. At both levels a signal is declared before it is bound, subscribed or fired, and a
 * handler stays connected only as long as its Subscription is kept.
 */
#include "platform/signals/SignalBus.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "platform/di/SceneContext.h"
#include "platform/signals/SignalBusInstaller.h"
#include "platform/signals/SignalError.h"
#include "support/EngineTest.h"

using namespace Platform;
using Journal = std::vector<std::string>;

namespace SignalTest {

struct Ping {};
struct Unheard {};
struct Quiet {};
struct Undeclared {};

class NeedMoreCoinsSignal {
public:
    explicit NeedMoreCoinsSignal(int amount) : Amount(amount) {}
    // Public and const, so a binding can name it as a pointer to a data member. LoadSceneSignal
    // covers the other form, a private field behind a getter.
    const int Amount;
};

class LoadSceneSignal {
public:
    explicit LoadSceneSignal(std::string sceneName) : _sceneName(std::move(sceneName)) {}
    const std::string& SceneName() const { return _sceneName; }

private:
    std::string _sceneName;
};

// Bound as a single instance in the root, so the commands made by the container and the test body
// all write to the same Lines and their entries interleave in the order they happened.
struct Ledger {
    Journal Lines;
};

// Commands in the three shapes of entry method; each counts how many of it were made.
class NeedMoreCoinsCommand {
public:
    static inline int Made = 0;
    NeedMoreCoinsCommand() { ++Made; }
    // The constructor takes no arguments, so dependencies arrive here. Execute uses _ledger
    // unchecked and relies on this having run first.
    void Inject(DiContainer& container) { _ledger = container.Resolve<Ledger>(); }
    // Takes a bare int and not the signal: the binding names the Amount member and the bus passes
    // only that, so a signal of 250 writes "coins 250".
    void Execute(int value) { _ledger->Lines.push_back("coins " + std::to_string(value)); }

private:
    std::shared_ptr<Ledger> _ledger;
};

class LoadSceneCommand {
public:
    // Static, so it carries over from one test to the next. Other tests here also make this
    // command, which is why the reuse test sets it to 0 before counting.
    static inline int Made = 0;
    LoadSceneCommand() { ++Made; }
    void Inject(DiContainer& container) { _ledger = container.Resolve<Ledger>(); }
    // Takes the whole signal, the form for a binding that names no payload member.
    void Execute(const LoadSceneSignal& signal) {
        _ledger->Lines.push_back("load " + signal.SceneName());
    }

private:
    std::shared_ptr<Ledger> _ledger;
};

// Holds the bus it fires on, as commands do: the container must not leak through it.
class PingCommand {
public:
    static inline int Made = 0;
    PingCommand() { ++Made; }
    void Inject(DiContainer& container) {
        _ledger = container.Resolve<Ledger>();
        _bus = container.Resolve<SignalBus>();
    }
    void Execute() {
        _ledger->Lines.push_back("ping command");
        _bus->Fire(NeedMoreCoinsSignal(5));  // a nested fire from inside a delivery
    }

private:
    std::shared_ptr<Ledger> _ledger;
    std::shared_ptr<SignalBus> _bus;
};

}  // namespace SignalTest

using namespace SignalTest;

class SignalBusTest : public ::testing::Test {
protected:
    SignalBusTest() {
        // Several tests provoke warnings and errors on purpose. They are kept off stderr, while
        // LogCapture still sees them; the destructor turns the output on again for the tests that
        // follow.
        Log::SetStderr(false);
        root->Bind<Ledger>().AsSingle();
        ledger = root->Resolve<Ledger>();
    }
    ~SignalBusTest() override { Log::SetStderr(true); }

    std::shared_ptr<DiContainer> root = DiContainer::CreateRoot();
    // Declared after root because members are initialised in declaration order and Install needs
    // the container. It is a plain reference and does not keep the bus alive once root is
    // released.
    SignalBus& bus = SignalBusInstaller::Install(*root);
    std::shared_ptr<Ledger> ledger;
};

TEST_F(SignalBusTest, SignalMustBeDeclaredBeforeItIsFiredOrSubscribed) {
    LogCapture log;
    try {
        bus.Fire(Undeclared{});
        FAIL() << "no error";
    } catch (const SignalError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "fired signal 'SignalTest::Undeclared', which is not declared in this "
                  "container or a parent");
    }
    // The error is logged as well as thrown, with the same text behind a prefix, so it leaves a
    // trace even where a caller swallows the exception.
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "SignalBus: fired signal 'SignalTest::Undeclared', which is not declared "
                        "in this container or a parent"));
    EXPECT_THROW((void)bus.Subscribe<Undeclared>([] {}), SignalError);
    // The extra parentheses keep the preprocessor from taking the comma between the template
    // arguments for a second macro argument.
    EXPECT_THROW((bus.BindCommand<Undeclared, PingCommand>()), SignalError);

    bus.DeclareSignal<Ping>();
    // Declaring the same type twice is an error and not a no-op; the first declaration stays in
    // force, as the next check shows.
    EXPECT_THROW(bus.DeclareSignal<Ping>(), SignalError);
    EXPECT_TRUE(bus.IsDeclared<Ping>());
    EXPECT_FALSE(bus.IsDeclared<Undeclared>());
}

TEST_F(SignalBusTest, FireIsSynchronousAndReachesCommandAndSubscribersInOrder) {
    bus.DeclareSignal<LoadSceneSignal>();
    bus.BindCommand<LoadSceneSignal, LoadSceneCommand>();
    Subscription first = bus.Subscribe<LoadSceneSignal>(
        [&](const LoadSceneSignal& s) { ledger->Lines.push_back("first " + s.SceneName()); });
    // A handler may leave out the parameter even when the signal carries data.
    Subscription second =
        bus.Subscribe<LoadSceneSignal>([&] { ledger->Lines.push_back("second"); });
    bus.Fire(LoadSceneSignal("Game"));
    // All three have run by the time Fire returns, so no engine step is needed. They ran in the
    // order they were bound and subscribed.
    EXPECT_EQ(ledger->Lines, (Journal{"load Game", "first Game", "second"}));
}

TEST_F(SignalBusTest, CommandIsMadeAtTheFirstFireAndReused) {
    bus.DeclareSignal<LoadSceneSignal>();
    LoadSceneCommand::Made = 0;
    bus.BindCommand<LoadSceneSignal, LoadSceneCommand>();
    // Binding alone constructs nothing; the command is made when a signal first needs it.
    EXPECT_EQ(LoadSceneCommand::Made, 0);
    bus.Fire(LoadSceneSignal("A"));
    auto command = root->Resolve<LoadSceneCommand>();  // held by the declaring container
    bus.Fire(LoadSceneSignal("B"));
    EXPECT_EQ(LoadSceneCommand::Made, 1);
    // Resolving gives back the very instance the bus runs, so Made stays at 1 through two fires
    // and two calls of Resolve.
    EXPECT_EQ(root->Resolve<LoadSceneCommand>(), command);
    EXPECT_EQ(ledger->Lines, (Journal{"load A", "load B"}));
}

TEST_F(SignalBusTest, CommandEntryTakesTheSignalNothingOrOnePayloadMember) {
    bus.DeclareSignal<NeedMoreCoinsSignal>();
    bus.DeclareSignal<LoadSceneSignal>();
    bus.DeclareSignal<Ping>();
    bus.BindCommand<NeedMoreCoinsSignal, NeedMoreCoinsCommand>(&NeedMoreCoinsSignal::Amount);
    bus.BindCommand<LoadSceneSignal, LoadSceneCommand>();
    bus.BindCommand<Ping, PingCommand>();

    bus.Fire(NeedMoreCoinsSignal(250));
    bus.Fire(LoadSceneSignal("Menu"));
    bus.Fire<Ping>();  // its command fires NeedMoreCoinsSignal(5) from inside the delivery
    // "coins 5" comes last because PingCommand writes its own line before it fires, and the nested
    // fire finishes before the outer one returns.
    EXPECT_EQ(ledger->Lines, (Journal{"coins 250", "load Menu", "ping command", "coins 5"}));
}

TEST_F(SignalBusTest, PayloadMemberCanBeAGetter) {
    // Has no Inject, which a command may leave out. The names are read back through Resolve, since
    // the bus runs the container's instance.
    struct SceneNameCommand {
        std::vector<std::string> Names;
        void Execute(const std::string& name) { Names.push_back(name); }
    };
    bus.DeclareSignal<LoadSceneSignal>();
    // A pointer to a member function works like one to a field: the getter is called on the signal
    // and its result goes to Execute.
    bus.BindCommand<LoadSceneSignal, SceneNameCommand>(&LoadSceneSignal::SceneName);
    bus.Fire(LoadSceneSignal("Between"));
    EXPECT_EQ(root->Resolve<SceneNameCommand>()->Names, (Journal{"Between"}));
}

TEST_F(SignalBusTest, UnheardSignalWarnsUnlessDeclaredWithOptionalSubscriber) {
    bus.DeclareSignal<Unheard>();
    bus.DeclareSignal<Quiet>().OptionalSubscriber();
    struct Case {
        const char* Name;
        std::function<void()> Fire;
        bool Subscribed;
        std::size_t Warnings;
    } cases[] = {
        {"unheard", [&] { bus.Fire<Unheard>(); }, false, 1},
        {"optional", [&] { bus.Fire<Quiet>(); }, false, 0},
        {"heard", [&] { bus.Fire<Unheard>(); }, true, 0},
    };
    // The capture and the subscription are made anew each turn, so the counts cover one case only.
    // "unheard" and "heard" fire the same signal; the subscriber alone takes the warnings from 1
    // to 0.
    for (const Case& c : cases) {
        LogCapture log;
        Subscription subscription;
        if (c.Subscribed)
            subscription = bus.Subscribe<Unheard>([] {});
        c.Fire();
        EXPECT_EQ(log.Count(LogLevel::Warning), c.Warnings) << c.Name;
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << c.Name;
        if (c.Warnings) {
            EXPECT_TRUE(
                log.Has(LogLevel::Warning,
                        "SignalBus: fired signal 'SignalTest::Unheard' with no subscribers"));
        }
    }
}

TEST_F(SignalBusTest, UnsubscribeIsTolerant) {
    bus.DeclareSignal<Ping>();
    int calls = 0;
    Subscription subscription = bus.Subscribe<Ping>([&] { ++calls; });
    bus.Fire<Ping>();
    subscription.Reset();
    subscription.Reset();  // twice
    bus.Fire<Ping>();
    EXPECT_EQ(calls, 1);

    // After the bus itself is gone.
    Subscription late = bus.Subscribe<Ping>([&] { ++calls; });
    // Releasing the container destroys the bus, so the reference named bus must not be used from
    // here on. A Subscription that outlives its bus must still accept Reset and report itself as
    // not connected.
    root.reset();
    late.Reset();
    EXPECT_FALSE(late.Connected());
}

TEST_F(SignalBusTest, HandlersMayUnsubscribeAndSubscribeDuringAFire) {
    bus.DeclareSignal<Ping>();
    Journal calls;
    Subscription second, third, added;
    // The lambda captures first by reference inside first's own initialiser. That works because it
    // is not read before the fire, when first has been set.
    Subscription first = bus.Subscribe<Ping>([&] {
        calls.push_back("first");
        first.Reset();   // itself
        // The handler goes on using its captures after dropping itself, so the bus has to keep the
        // running lambda alive until it returns.
        second.Reset();  // one not yet called
        if (!added.Connected())
            added = bus.Subscribe<Ping>([&] { calls.push_back("added"); });
    });
    second = bus.Subscribe<Ping>([&] { calls.push_back("second"); });
    third = bus.Subscribe<Ping>([&] { calls.push_back("third"); });

    bus.Fire<Ping>();
    // "second" lost its turn by being dropped before it came, and "added", subscribed during the
    // fire, has to wait for the next one.
    EXPECT_EQ(calls, (Journal{"first", "third"}));
    calls.clear();
    bus.Fire<Ping>();
    EXPECT_EQ(calls, (Journal{"third", "added"}));
}

// Scene buses.

namespace SignalTest {

struct WinRace {};
struct AddXp {
    float Value = 0.f;
};

class RaceMessages final : public Component {
public:
    // Static because the scene creates the component and the test has no hand in its construction.
    // It must point at a journal before any of these signals is fired. Inside this class the name
    // hides the Log class.
    static inline Journal* Log = nullptr;
    void Inject(DiContainer& container) override {
        // Resolves to the scene's bus. WinRace is declared there and AddXp only on its parent, yet
        // both can be subscribed through it.
        auto bus = container.Resolve<SignalBus>();
        _onWin = bus->Subscribe<WinRace>([] { Log->push_back("win"); });
        _onXp = bus->Subscribe<AddXp>([](const AddXp& xp) {
            // The cast drops the fraction digits, giving "xp 10" where to_string on the float
            // would give "xp 10.000000".
            Log->push_back("xp " + std::to_string(static_cast<int>(xp.Value)));
        });
    }

private:
    // The two members tie the subscriptions to the component: destroying it with its scene
    // disconnects both, also from the signal declared on the root.
    Subscription _onWin;
    Subscription _onXp;
};

struct XpCommand {
    static inline int Made = 0;
    // Made only grows while Alive falls again in the destructor, so the pair tells a command that
    // was never made from one that was made and destroyed.
    static inline int Alive = 0;
    XpCommand() { ++Made, ++Alive; }
    ~XpCommand() { --Alive; }
    void Execute() {}
};

}  // namespace SignalTest

class SceneSignalTest : public TestSupport::EngineTest {
protected:
    SceneSignalTest() {
        RaceMessages::Log = &journal;
        // Optional, because the root signal outlives the scenes and may be fired while no scene
        // listens to it.
        SignalBusInstaller::Install(*root).DeclareSignal<AddXp>().OptionalSubscriber();
        Engine.Scenes().Register("Game", [this](Scene& scene) {
            SceneContext::Install(scene, *root, [](DiContainer& container) {
                // Declared in the install callback so that it is there before RaceMessages is
                // injected; otherwise its Subscribe would throw.
                container.Resolve<SignalBus>()->DeclareSignal<WinRace>();
            });
            scene.CreateObject("messages").AddComponent<RaceMessages>();
        });
        Engine.Scenes().Register("Menu",
                                 [this](Scene& scene) { SceneContext::Install(scene, *root); });
    }
    // Looks the bus up afresh on each call. The reference is good only while that scene is loaded,
    // so do not keep it across a load.
    SignalBus& SceneBus() {
        return *Engine.Scenes().ActiveScene()->Container()->Resolve<SignalBus>();
    }

    std::shared_ptr<DiContainer> root = DiContainer::CreateRoot(&Engine);
};

TEST_F(SceneSignalTest, SceneSignalLivesWithItsSceneAndRootSignalsReachIntoIt) {
    SignalBus& rootBus = *root->Resolve<SignalBus>();
    Engine.Scenes().LoadSceneAsync("Game");
    Engine.Step(0.02f);
    SignalBus& gameBus = SceneBus();
    EXPECT_EQ(gameBus.Parent(), &rootBus);
    EXPECT_TRUE(gameBus.IsDeclared<WinRace>());
    EXPECT_FALSE(rootBus.IsDeclared<WinRace>());  // root code cannot see it

    gameBus.Fire<WinRace>();
    gameBus.Fire(AddXp{10.f});  // a root signal fired from the scene
    rootBus.Fire(AddXp{5.f});   // and from the root, to the scene's subscriber
    EXPECT_EQ(journal, (Journal{"win", "xp 10", "xp 5"}));
    // Lookup goes from a bus up to its parent and never down, so the root fails on a signal its
    // child scene declares.
    EXPECT_THROW(rootBus.Fire<WinRace>(), SignalError);

    Engine.Scenes().LoadSceneAsync("Menu");
    Engine.Step(0.02f);
    EXPECT_FALSE(SceneBus().IsDeclared<WinRace>());
    EXPECT_THROW(SceneBus().Fire<WinRace>(), SignalError);
    EXPECT_THROW((void)SceneBus().Subscribe<WinRace>([] {}), SignalError);
    // The destroyed subscriber left the root signal: firing it is silent and calls nobody.
    journal.clear();
    LogCapture log;
    rootBus.Fire(AddXp{1.f});
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(SceneSignalTest, CommandBoundInASceneIsMadeThereAndGoesWithIt) {
    Engine.Scenes().Register("Bound", [this](Scene& scene) {
        SceneContext::Install(scene, *root, [](DiContainer& container) {
            // AddXp is declared on the root but bound through the scene's bus, so the scene's
            // container makes and owns the command even when the root bus fires.
            container.Resolve<SignalBus>()->BindCommand<AddXp, XpCommand>();
        });
    });
    Engine.Scenes().LoadSceneAsync("Bound");
    Engine.Step(0.02f);
    root->Resolve<SignalBus>()->Fire(AddXp{1.f});
    EXPECT_EQ(XpCommand::Made, 1);
    EXPECT_FALSE(root->HasBinding<XpCommand>());
    EXPECT_TRUE(Engine.Scenes().ActiveScene()->Container()->HasLocalBinding<XpCommand>());

    Engine.Scenes().LoadSceneAsync("Menu");
    Engine.Step(0.02f);
    EXPECT_EQ(XpCommand::Alive, 0);
    root->Resolve<SignalBus>()->Fire(AddXp{1.f});  // its handler went with the scene
    EXPECT_EQ(XpCommand::Made, 1);
}
