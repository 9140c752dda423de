// The practice scene: three cars of this client without a room, driven one at a time, and god
// mode keeping the driven car's life.
#include <gtest/gtest.h>

#include <memory>

#include "game/gameplay/CarBehavior.h"
#include "game/gameplay/CarDestroy.h"
#include "game/player/PlayerGamestate.h"
#include "game/support/AppTest.h"
#include "game/tools/DebugGodModeController.h"
#include "game/tools/DemoScene.h"
#include "game/tools/demo.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collision2D.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/BindRoomClient.h"
#include "platform/rooms/IRoomSession.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomClient.h"

namespace {

using CoreEngine::Scripts::DebugCore::DebugGodModeController;
using CoreEngine::Scripts::DebugCore::DemoScene;
using PlayerGamestate = CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;

// Loads the practice scene over the AppTest engine, with an input state the tests can press keys
// on.
class DemoSceneTest : public TestSupport::AppTest {
protected:
    DemoSceneTest() {
        auto input = std::make_shared<Platform::InputSystem>();
        Input = &input->State();
        Engine.AddSystem(input);
        // The room session bound by the base fixture is removed before the RoomClient is bound.
        Root->Unbind<Platform::Rooms::IRoomSession>();
        Platform::Rooms::BindRoomClient(*Root, std::make_shared<Platform::Rooms::RoomClient>(), {},
                                        Root->Resolve<Platform::Resources>());
        DemoScene::Register(Engine.Scenes(), Root);
        Engine.Scenes().LoadSceneAsync(DemoScene::SceneName);
        // The load is asynchronous, so three frames (0.05 s) pass before a test looks at the
        // active scene.
        for (int i = 0; i < 3; ++i)
            Engine.Step(1.f / 60.f);
        // IsGodMode is static and outlives the fixture, so it is cleared here and again in the
        // destructor, which also runs when an ASSERT ends a test early.
        DebugGodModeController::IsGodMode = false;
    }
    ~DemoSceneTest() override { DebugGodModeController::IsGodMode = false; }

    // Not owned: it points into the InputSystem handed to Engine.
    Platform::Input* Input = nullptr;
};

TEST_F(DemoSceneTest, ThreeCarsOfThisClientTheFirstDrivenAndNoDeveloperMarksLeft) {
    ASSERT_EQ(ActiveScene().Name(), DemoScene::SceneName);
    auto* switcher = Engine.FindObjectOfType<CoreEngine::Scripts::DebugCore::demo>();
    ASSERT_NE(switcher, nullptr);
    ASSERT_EQ(switcher->cars.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        CarBehavior& car = *switcher->cars[i];
        EXPECT_TRUE(car.GetComponent<Platform::Rooms::NetworkView>()->IsMine());
        // Exactly one car may be enabled at a time, at first the one at index 0.
        EXPECT_EQ(car.Enabled(), i == 0) << i;
    }
    EXPECT_EQ(Engine.Find("DeveloperGrid"), nullptr);
    EXPECT_EQ(Engine.Find("DebugPanel"), nullptr);  // only with --debug

    // The key press is acted on during a step, so one frame must run before the drive has passed
    // from car 0 to car 1.
    Input->PressKey(Platform::Key::E);
    Engine.Step(1.f / 60.f);
    EXPECT_FALSE(switcher->cars[0]->Enabled());
    EXPECT_TRUE(switcher->cars[1]->Enabled());
}

TEST_F(DemoSceneTest, GodModeKeepsTheLifeOfACrashingCar) {
    auto state = Root->TryResolve<PlayerGamestate>();
    EXPECT_EQ(state, nullptr);  // the stand-in lives in the scene's container
    CarDestroy* car = Engine.FindObjectOfType<CarDestroy>();
    ASSERT_NE(car, nullptr);
    // A reference into the scene's own state, so the later reads see what each collision did to
    // it.
    auto& life = ActiveScene().Container()->Resolve<PlayerGamestate>()->Life;
    const float full = life.Value();
    // A car that starts without life could not show a loss in the last check.
    ASSERT_GT(full, 0.f);

    Platform::Collision2D crash;
    crash.RelativeVelocity = {20.f, 0.f};
    DebugGodModeController::IsGodMode = true;
    // The handler is called directly, without the physics, and the same crash is used twice, so
    // the flag is the only difference between keeping and losing life.
    car->OnCollisionEnter2D(crash);
    EXPECT_EQ(life.Value(), full);
    DebugGodModeController::IsGodMode = false;
    car->OnCollisionEnter2D(crash);
    EXPECT_LT(life.Value(), full);
}

}  // namespace
