/*
 * Checks when scenes are loaded, replaced and unloaded, and what happens to their objects and
 * handlers on the way. The fixture registers three scenes whose builders each create one recording
 * object, so the journal shows which scenes were built and torn down, and in what order. Load and
 * unload calls only make a request and return an operation; a later Step carries it out and marks
 * it done. The last test follows Ref objects through deferred destruction on a separate engine.
 */
#include "platform/core/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "support/EngineTest.h"

using namespace Platform;
using TestSupport::Recorder;
using Journal = std::vector<std::string>;

namespace {

struct SceneFixture : ::testing::Test {
    SceneFixture() : engine(TestSupport::EngineTest::MakeDef()) {
        Log::SetStderr(false);
        for (const char* name : {"Loading", "Menu", "Game"}) {
            // The name is captured by value because the builder runs after this loop variable is
            // gone; the literal it points to lives on.
            engine.Scenes().Register(name, [this, name](Scene& scene) {
                scene.CreateObject(std::string(name) + "Root")
                    .AddComponent<Recorder>(journal, name);
            });
        }
    }
    ~SceneFixture() override { Log::SetStderr(true); }
    std::vector<std::string> Loaded() {
        std::vector<std::string> names;
        for (int i = 0; i < engine.Scenes().SceneCount(); ++i)
            names.push_back(engine.Scenes().GetSceneAt(i).Name());
        return names;
    }
    // Declared before engine and so destroyed after it, which keeps the journal alive for a
    // recorder that writes while the engine is torn down.
    Journal journal;
    Platform::Engine engine;
};

}  // namespace

TEST_F(SceneFixture, StartsWithFirstRegisteredScene) {
    engine.Start();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Loading"}));
    EXPECT_EQ(engine.Scenes().GetSceneAt(0).BuildIndex(), 0);
}

TEST_F(SceneFixture, StartsWithNamedSceneWithoutBuildingTheFirst) {
    engine.Start("Game");
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Game"}));
    // Build indexes follow the order of registration: Loading 0, Menu 1, Game 2.
    EXPECT_EQ(engine.Scenes().GetSceneAt(0).BuildIndex(), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Loading.Awake"), 0);
}

TEST_F(SceneFixture, SingleLoadReplacesSceneInLaterFrameAndKeepsSurvivors) {
    engine.Start();
    GameObject& survivor = engine.Scenes().ActiveScene()->CreateObject("survivor");
    survivor.AddComponent<Recorder>(journal, "survivor");
    // Takes the object out of the fate of its scene, so the single load below must leave it alive.
    survivor.DontDestroyOnLoad();
    Ref<GameObject> survivorRef(survivor);
    journal.clear();

    AsyncOperationPtr op = engine.Scenes().LoadSceneAsync("Menu");
    // The request alone changes nothing: the old scene stays until the next step.
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Loading"}));
    engine.Step(0.01f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Menu"}));
    EXPECT_TRUE(survivorRef);
    // The old scene is torn down before the new one wakes.
    ASSERT_GE(journal.size(), 4u);
    // The size check above has to come first, since these lines index the journal directly.
    EXPECT_EQ(journal[0], "Loading.OnDisable");
    EXPECT_EQ(journal[1], "Loading.OnDestroy");
    EXPECT_EQ(journal[2], "Menu.Construct");
    EXPECT_EQ(engine.Find("survivor"), &survivor);
}

TEST_F(SceneFixture, LoadAskedBeforeTheSceneStepOfAFrameIsDoneOnlyInTheNextFrame) {
    engine.Start();
    AsyncOperationPtr op;
    // Network results run from the main-thread queue, before the frame's scene step.
    engine.Queue().Post([&] { op = engine.Scenes().LoadSceneAsync("Menu"); });
    // This frame only makes the request, although its scene step is still to come. The old scene
    // therefore lasts one full frame more, and the second step does the load.
    engine.Step(0.01f);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Loading"}));
    engine.Step(0.01f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Menu"}));
}

TEST_F(SceneFixture, UnloadOfSceneNotLoadedOrOnlySceneHasNoEffect) {
    engine.Start();
    auto byName = engine.Scenes().UnloadSceneAsync("Game");
    engine.Step(0.01f);
    // Refused because it would leave no scene loaded. The operation still completes, so code that
    // waits for it does not hang.
    auto byIndex = engine.Scenes().UnloadSceneAsync(0);  // the only loaded scene
    engine.Step(0.01f);
    EXPECT_TRUE(byName->IsDone());
    EXPECT_TRUE(byIndex->IsDone());
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Loading"}));
}

TEST_F(SceneFixture, UnknownSceneLogsAndChangesNothing) {
    engine.Start();
    LogCapture log;
    auto op = engine.Scenes().LoadSceneAsync("Nowhere");
    engine.Step(0.01f);
    // A failed load also ends as done, so being done does not prove that the scene is there.
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Loading"}));
}

TEST_F(SceneFixture, UnloadHandlersRunAfterObjectsAreDestroyed) {
    // This journal is local and goes before the fixture's engine, so the scene that writes to it
    // is replaced before the test returns.
    Journal order;
    engine.Scenes().Register("WithContext", [&](Scene& scene) {
        scene.CreateObject("o").AddComponent<Recorder>(order, "obj");
        scene.OnUnloaded([&] { order.push_back("context.Dispose"); });
    });
    engine.Start();
    engine.Scenes().LoadSceneAsync("WithContext");
    engine.Step(0.01f);
    order.clear();
    engine.Scenes().LoadSceneAsync("Menu");
    engine.Step(0.01f);
    ASSERT_GE(order.size(), 3u);
    // The handler must come after the object's OnDestroy, which may still use what the handler
    // disposes of.
    EXPECT_EQ(order[1], "obj.OnDestroy");
    EXPECT_EQ(order[2], "context.Dispose");
}

TEST(Ref, ReadsEmptyOnceObjectOrComponentIsDestroyed) {
    Platform::Engine engine(TestSupport::EngineTest::MakeDef());
    engine.Scenes().Register("S", [](Scene&) {});
    engine.Start();
    GameObject& object = engine.Scenes().ActiveScene()->CreateObject("o");
    Journal journal;
    Ref<Recorder> recorder(object.AddComponent<Recorder>(journal, "r"));
    // A Ref to the base type follows the same component and must empty together with the first
    // one.
    Ref<Component> asBase = recorder;
    Ref<GameObject> objectRef(object);
    // Destroys the component alone, so its object has to outlive it.
    engine.Destroy(*recorder);
    EXPECT_TRUE(recorder);  // deferred
    engine.Step(0.01f);
    EXPECT_FALSE(recorder);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(objectRef);
    engine.Destroy(object);
    engine.Step(0.01f);
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(objectRef.Get(), nullptr);
}
