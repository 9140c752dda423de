// The input components, alone and together: none may undo another's writes.
#include <gtest/gtest.h>

#include <memory>

#include "game/gameplay/ArrowsGamepadInput.h"
#include "game/gameplay/GameplayTest.h"
#include "game/gameplay/InputButtonController.h"
#include "game/gameplay/InputButtonController2.h"
#include "game/gameplay/StandaloneInput.h"
#include "game/gameplay/TouchControlsController.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Joystick.h"

namespace GameplayTests {
namespace {

using namespace Game::Scripts;
using Platform::InputEvent;
using Platform::Key;

// Runs the components in a stepped engine: a test makes objects, pushes raw events into the input
// state, steps a frame and reads the static InputModel fields that the components share. As those
// fields keep the last value written, a test can plant a value and see whether some component
// overwrites it.
class InputComponentsTest : public GameplayTest {
protected:
    InputComponentsTest() {
        auto system = std::make_shared<Platform::InputSystem>();
        // The pointer reaches into the system's own state, so it is usable only while the engine
        // holds the system added below.
        Input = &system->State();
        Engine.AddSystem(system);
    }
    void Frame() { Engine.Step(1.f / 60.f); }
    void PadAxis(Platform::GamepadAxis axis, float value) {
        InputEvent e = InputEvent::Pad(InputEvent::Kind::GamepadAxisMoved, 1);
        e.Axis = axis;
        e.Value = value;
        Input->Push(e);
    }

    Platform::Input* Input = nullptr;
};

TEST_F(InputComponentsTest, KeysWriteOnlyOnPressAndRelease) {
    Make([](Platform::GameObject& root) {
        root.AddComponent<StandaloneInput>();
        root.AddComponent<ArrowsGamepadInput>();
    });
    // Each field is listed twice, once under a letter and once under an arrow key, so both sets of
    // keys go through the same three checks.
    const struct {
        Platform::Key Pressed;
        float* Field;
    } keys[] = {{Key::W, &InputModel::Up},      {Key::S, &InputModel::Down},
                {Key::A, &InputModel::Left},    {Key::D, &InputModel::Right},
                {Key::Up, &InputModel::Up},     {Key::Down, &InputModel::Down},
                {Key::Left, &InputModel::Left}, {Key::Right, &InputModel::Right}};
    for (const auto& [key, field] : keys) {
        Input->PressKey(key);
        Frame();
        EXPECT_EQ(*field, 1.f) << static_cast<int>(key);
        *field = 0.4f;  // another component writes while the key is held
        // No key changes in this frame, so 0.4 must survive it; a component that copied the held
        // state every frame would put 1 back.
        Frame();
        EXPECT_EQ(*field, 0.4f) << static_cast<int>(key);
        Input->ReleaseKey(key);
        Frame();
        EXPECT_EQ(*field, 0.f) << static_cast<int>(key);
    }
}

TEST_F(InputComponentsTest, GameControllerDrivesOnlyWhenItMoves) {
    Make([](Platform::GameObject& root) {
        root.AddComponent<StandaloneInput>();
        root.AddComponent<ArrowsGamepadInput>();
    });
    Input->Push(InputEvent::Pad(InputEvent::Kind::GamepadConnected, 1));
    Input->PressKey(Key::W);
    Frame();
    // The second frame has no new event at all, which would expose a resting axis being written as
    // 0 over the key's 1.
    Frame();
    EXPECT_EQ(InputModel::Up, 1.f);  // a controller at rest leaves the key alone

    PadAxis(Platform::GamepadAxis::RightTrigger, 0.7f);
    // The sign picks the field and the size is rescaled: (0.6 - 0.2) / (1 - 0.2) = 0.5 goes to
    // Left.
    PadAxis(Platform::GamepadAxis::LeftX, -0.6f);
    Frame();
    EXPECT_FLOAT_EQ(InputModel::Up, 0.7f);
    EXPECT_FLOAT_EQ(InputModel::Left, 0.5f);  // past the dead zone of 0.2 the range starts at 0
    EXPECT_EQ(InputModel::Right, 0.f);

    PadAxis(Platform::GamepadAxis::LeftX, 0.1f);  // inside the dead zone
    PadAxis(Platform::GamepadAxis::LeftTrigger, 1.f);
    Frame();
    EXPECT_EQ(InputModel::Left, 0.f);
    EXPECT_EQ(InputModel::Down, 1.f);
    EXPECT_FLOAT_EQ(InputModel::Up, 0.7f);  // the trigger held still wrote nothing new
    // The trigger still stands at 0.7, yet the release is the newer change and its 0 wins.
    Input->ReleaseKey(Key::W);
    Frame();
    EXPECT_EQ(InputModel::Up, 0.f);
}

TEST_F(InputComponentsTest, TouchButtonsPressTheirFieldAndLetGoWhenHidden) {
    for (int i = 0; i <= 5; ++i) {
        // The fields are static and outlive the button of the previous pass.
        InputModel::Reset();
        Platform::GameObject& button = Make(
            [i](Platform::GameObject& root) { root.AddComponent<InputButtonController>().I = i; });
        auto& controller = *button.GetComponent<InputButtonController>();
        controller.OnPointerDown({});
        float* field = InputButtonController::FieldOf(i);
        // Adding up all four catches a press that lands in a wrong field as well; an index for
        // which FieldOf gives null must leave the sum at 0.
        const float total =
            InputModel::Up + InputModel::Down + InputModel::Left + InputModel::Right;
        EXPECT_EQ(total, field ? 1.f : 0.f) << "I = " << i;
        if (field) {
            EXPECT_EQ(*field, 1.f) << "I = " << i;
        }
        controller.OnPointerUp({});
        EXPECT_EQ(InputModel::Up + InputModel::Down + InputModel::Left + InputModel::Right, 0.f);
        controller.OnPointerDown({});
        button.SetActive(false);  // hidden while held: its release never comes
        EXPECT_EQ(InputModel::Up + InputModel::Down + InputModel::Left + InputModel::Right, 0.f)
            << "I = " << i;
    }
}

TEST_F(InputComponentsTest, JoysticksDriveWhileShownAndKeysDriveOnceTheyAreHidden) {
    Platform::Joystick* steer = nullptr;
    Platform::Joystick* pedal = nullptr;
    Platform::GameObject& panel = Make([&](Platform::GameObject& root) {
        auto& x = root.CreateChild("Steer").AddComponent<Platform::Joystick>();
        auto& y = root.CreateChild("Pedal").AddComponent<Platform::Joystick>();
        // With a radius of 100, an offset of -50 reads as -0.5 and one of 80 as 0.8.
        x.Radius = y.Radius = 100.f;
        // The reader sits on the panel itself, so hiding the panel stops it together with its
        // joysticks.
        auto& reader = root.AddComponent<InputButtonController2>();
        reader._joystickX = x;
        reader._joystickY = y;
        steer = &x;
        pedal = &y;
    });
    TouchControlsController* touch = nullptr;
    Make([&](Platform::GameObject& root) {
        touch = &root.AddComponent<TouchControlsController>();
        // The controller lives outside the panel it hides; on the panel, it would be switched off
        // with it and could not show it again.
        touch->JoysticksPanel = panel;
        root.AddComponent<StandaloneInput>();
        root.AddComponent<ArrowsGamepadInput>();
    });
    Frame();
    EXPECT_FALSE(panel.ActiveSelf());  // nothing touched yet

    // The setting chooses the joysticks; a touch shows them.
    touch->UseJoysticks(true);
    Input->PointerDown(1, {640.f, 360.f});
    Frame();
    ASSERT_TRUE(panel.ActiveSelf());
    Platform::PointerEventData press;
    // Each finger has its own id: 1 was the touch that showed the panel, 2 steers and 3 holds the
    // pedal.
    press.PointerId = 2;
    press.Position = {-50.f, 0.f};
    steer->OnPointerDown(press);
    press.PointerId = 3;
    press.Position = {0.f, 80.f};
    pedal->OnPointerDown(press);
    Frame();
    EXPECT_FLOAT_EQ(InputModel::Left, 0.05f);  // the steering axis is scaled by 0.1
    EXPECT_FLOAT_EQ(InputModel::Up, 0.8f);
    EXPECT_EQ(InputModel::Right + InputModel::Down, 0.f);

    // A key hides the joysticks first; what they held is let go, the key's press is kept.
    Input->PressKey(Key::W);
    // In the other order the joysticks' letting go would wipe the 1, and as a held key writes
    // nothing more, Up would stay 0.
    Frame();
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(InputModel::Up, 1.f);
    EXPECT_EQ(InputModel::Left, 0.f);
    Input->PressKey(Key::D);
    Frame();
    Frame();
    EXPECT_EQ(InputModel::Right, 1.f);  // the hidden joysticks no longer zero it every frame
}

}  // namespace
}  // namespace GameplayTests
