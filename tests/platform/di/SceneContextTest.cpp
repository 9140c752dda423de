/*
 * Follows a scene's container from load to unload by letting the installer, the scene builder, a
 * service and a component write into one journal. The fixture registers "Game", whose builder
 * installs a child container of the root and adds a View, and an empty "Menu" whose load pushes
 * "Game" out. The tests load a scene, step the engine once and compare what was written.
 */
#include "platform/di/SceneContext.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/di/DiContainer.h"
#include "support/EngineTest.h"

using namespace Platform;
using Journal = std::vector<std::string>;

namespace SceneContextTestTypes {

struct Shared {
    int Value = 9;
};

// A scene service with start and end calls, bound to itself and its interfaces.
class Dispatcher final : public IInitializable, public IDisposable {
public:
    // Static because the container makes the Dispatcher itself and no journal is passed to it. The
    // methods write through the pointer unchecked, so the fixture sets it before a scene can load,
    // and it must stay valid until the last Dispatcher is destroyed.
    static inline Journal* Log = nullptr;
    void Inject(DiContainer& container) {
        _shared = container.Resolve<Shared>();
        Log->push_back("Dispatcher.Inject");
    }
    void Initialize() override { Log->push_back("Dispatcher.Initialize"); }
    void Dispose() override { Log->push_back("Dispatcher.Dispose"); }
    ~Dispatcher() override { Log->push_back("Dispatcher.~"); }

private:
    std::shared_ptr<Shared> _shared;
};

class View final : public Component {
public:
    explicit View(Journal& journal) : _journal(journal) {}
    void Inject(DiContainer& container) override {
        _dispatcher = container.Resolve<Dispatcher>();
        _journal.push_back("View.Inject");
    }
    void Construct() override { _journal.push_back("View.Construct"); }
    void Awake() override {
        _journal.push_back(_dispatcher ? "View.Awake(injected)" : "View.Awake");
    }
    void OnEnable() override { _journal.push_back("View.OnEnable"); }
    void Start() override { _journal.push_back("View.Start"); }
    void Update() override {
        // Only the first Update is written, so the journal does not depend on how many updates
        // run.
        if (!_updated)
            _journal.push_back("View.Update");
        _updated = true;
    }
    void OnDisable() override { _journal.push_back("View.OnDisable"); }
    void OnDestroy() override { _journal.push_back("View.OnDestroy"); }

private:
    Journal& _journal;
    std::shared_ptr<Dispatcher> _dispatcher;
    bool _updated = false;
};

}  // namespace SceneContextTestTypes

using namespace SceneContextTestTypes;

class SceneContextTest : public TestSupport::EngineTest {
protected:
    SceneContextTest() {
        Dispatcher::Log = &journal;
        root->Bind<Shared>().AsSingle();
        Engine.Scenes().Register("Game", [this](Scene& scene) {
            sceneContainer = SceneContext::Install(scene, *root, [this](DiContainer& container) {
                journal.push_back("Installer");
                // No interfaces are listed here, yet Initialize and Dispose get called: the
                // container finds them from the class.
                container.BindInterfacesAndSelfTo<Dispatcher>().AsSingle();
            });
            scene.CreateObject("view").AddComponent<View>(journal);
            journal.push_back("Builder done");
        });
        Engine.Scenes().Register("Menu", [](Scene&) {});
    }

    std::shared_ptr<DiContainer> root = DiContainer::CreateRoot(&Engine);
    // Weak, because a shared pointer here would keep the container alive and the unload test could
    // not see it expire.
    std::weak_ptr<DiContainer> sceneContainer;
};

TEST_F(SceneContextTest, SceneLoadInstallsInjectsWakesInitializesThenStarts) {
    Engine.Scenes().LoadSceneAsync("Game");
    Engine.Step(0.02f);
    // Initialize runs after the components' Awake and OnEnable but before Start. A Start may thus
    // rely on initialized services, while an Awake can only count on injected ones.
    EXPECT_EQ(journal, (Journal{"Installer", "Builder done", "Dispatcher.Inject", "View.Inject",
                                "View.Construct", "View.Awake(injected)", "View.OnEnable",
                                "Dispatcher.Initialize", "View.Start", "View.Update"}));
    ASSERT_FALSE(sceneContainer.expired());
    EXPECT_EQ(sceneContainer.lock()->Parent(), root.get());
    EXPECT_EQ(Engine.Scenes().ActiveScene()->Container(), sceneContainer.lock().get());
    EXPECT_EQ(sceneContainer.lock()->Resolve<Shared>(), root->Resolve<Shared>());
}

TEST_F(SceneContextTest, SceneUnloadDestroysObjectsThenDisposesAndDropsTheContainer) {
    Engine.Scenes().LoadSceneAsync("Game");
    Engine.Step(0.02f);
    journal.clear();
    Engine.Scenes().LoadSceneAsync("Menu");
    Engine.Step(0.02f);
    // Objects go first, so their OnDisable and OnDestroy can still use services that are not yet
    // disposed. View also shares ownership of the Dispatcher, whose destructor cannot run before
    // View lets go.
    EXPECT_EQ(journal,
              (Journal{"View.OnDisable", "View.OnDestroy", "Dispatcher.Dispose", "Dispatcher.~"}));
    EXPECT_TRUE(sceneContainer.expired());
    EXPECT_FALSE(root->HasBinding<Dispatcher>());

    // Loaded again: a new container and a new service.
    journal.clear();
    Engine.Scenes().LoadSceneAsync("Game");
    Engine.Step(0.02f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Dispatcher.Initialize"), 1);
}
