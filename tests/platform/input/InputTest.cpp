/*
 * Checks how raw key, pointer and gamepad events become the state that a frame sees. The first two
 * tests feed an Input directly and call BeginFrame, which turns the events received since the last
 * call into down, up and held states. The joystick test sends pointers through the engine instead,
 * where a Step carries them on to the UI component.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include "platform/input/InputSystem.h"
#include "platform/ui/Joystick.h"
#include "support/UiTest.h"

using namespace Platform;

TEST(Input, KeysAreDownUpAndHeldPerFrame) {
    Input input;
    input.PressKey(Key::W);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::W));
    EXPECT_TRUE(input.GetKey(Key::W));
    EXPECT_FALSE(input.GetKeyUp(Key::W));
    input.BeginFrame();  // held, no longer down
    EXPECT_FALSE(input.GetKeyDown(Key::W));
    EXPECT_TRUE(input.GetKey(Key::W));
    input.PressKey(Key::W);  // a repeat changes nothing
    input.ReleaseKey(Key::W);
    input.BeginFrame();
    // The repeated press came while W was held, so it makes no second down edge, even though a
    // release followed in the same frame.
    EXPECT_FALSE(input.GetKeyDown(Key::W));
    EXPECT_TRUE(input.GetKeyUp(Key::W));
    EXPECT_FALSE(input.GetKey(Key::W));
    // Pressed and released between two frames: both edges seen, not held.
    input.PressKey(Key::Space);
    input.ReleaseKey(Key::Space);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::Space));
    EXPECT_FALSE(input.GetKey(static_cast<Key>(9999)));
}

TEST(Input, PointersAndGamepadsFollowTheirEvents) {
    Input input;
    input.PointerDown(0, {10.f, 20.f});
    input.PointerMove(0, {15.f, 20.f});
    input.PointerMove(0, {15.f, 20.f});  // no movement: no event
    input.BeginFrame();
    // The down and the first move are kept, while the second move to the same place is not.
    ASSERT_EQ(input.PointerEvents().size(), 2u);
    EXPECT_EQ(input.PointerEvents()[1].What, PointerEvent::Phase::Move);
    ASSERT_NE(input.FindPointer(0), nullptr);
    EXPECT_EQ(input.FindPointer(0)->Position, (Vec2{15.f, 20.f}));
    input.PointerUp(0, {15.f, 20.f});
    input.BeginFrame();
    // The pointer is already gone in the frame that handles its release.
    EXPECT_EQ(input.FindPointer(0), nullptr);
    input.PointerUp(0, {15.f, 20.f});  // an up without a down is dropped
    input.BeginFrame();
    EXPECT_TRUE(input.PointerEvents().empty());

    InputEvent connect = InputEvent::Pad(InputEvent::Kind::GamepadConnected, 7);
    input.Push(connect);
    InputEvent stick = InputEvent::Pad(InputEvent::Kind::GamepadAxisMoved, 7);
    stick.Axis = GamepadAxis::LeftX;
    stick.Value = 3.f;
    input.Push(stick);
    InputEvent press = InputEvent::Pad(InputEvent::Kind::GamepadButtonDown, 7);
    press.Button = GamepadButton::A;
    input.Push(press);
    input.BeginFrame();
    ASSERT_NE(input.FirstGamepad(), nullptr);
    EXPECT_EQ(input.FirstGamepad()->Axis(GamepadAxis::LeftX), 1.f);  // clamped
    EXPECT_TRUE(input.FirstGamepad()->GetButtonDown(GamepadButton::A));
    input.BeginFrame();
    EXPECT_FALSE(input.FirstGamepad()->GetButtonDown(GamepadButton::A));
    EXPECT_TRUE(input.FirstGamepad()->GetButton(GamepadButton::A));
    // A is still held at this point; the pad disappears as a whole without a release being sent
    // first.
    input.Push(InputEvent::Pad(InputEvent::Kind::GamepadDisconnected, 7));
    input.BeginFrame();
    EXPECT_EQ(input.FirstGamepad(), nullptr);
}

namespace {

class JoystickTest : public TestSupport::UiTest {};

}  // namespace

TEST_F(JoystickTest, KnobFollowsTheDragWithinItsRadiusAndReturnsOnRelease) {
    GameObject& object = Box("Stick", {200.f, 200.f}, {100.f, 100.f});
    WithImage(object);
    GameObject& knob = Box(object, "Knob", {}, {40.f, 40.f});
    // With anchors and pivot at the middle and no offset, the knob rests in the centre of the
    // stick, so its AnchoredPosition is its distance from rest.
    RectOf(knob).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {40.f, 40.f});
    auto& stick = object.AddComponent<Joystick>();
    stick.Knob = &RectOf(knob);

    // The stick is centred at x 200 and 100 wide, so this is 25 of a radius of 50, or 0.5.
    Input->PointerDown(0, {225.f, 200.f});
    Engine.Step(0.01f);
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.5f);  // radius: half the width
    EXPECT_FLOAT_EQ(stick.Vertical(), 0.f);
    Input->PointerMove(0, {200.f, 500.f});  // far above: clamped to the radius
    Engine.Step(0.01f);
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.f);
    EXPECT_FLOAT_EQ(stick.Vertical(), 1.f);
    EXPECT_NEAR(RectOf(knob).AnchoredPosition().y, 50.f, 1e-3f);
    // The offset is (-100, -100), about 141.4 long. It is shortened to 50 along its own direction,
    // giving about -35.36 on each axis, or -0.7071 of the radius. Clamping each axis by itself
    // would give -1 and -1.
    Input->PointerMove(0, {100.f, 100.f});
    Engine.Step(0.01f);
    EXPECT_NEAR(stick.Horizontal(), -0.7071f, 1e-3f);
    EXPECT_NEAR(stick.Vertical(), -0.7071f, 1e-3f);
    Input->PointerUp(0, {100.f, 100.f});
    Engine.Step(0.01f);
    EXPECT_EQ(stick.Horizontal(), 0.f);
    EXPECT_EQ(stick.Vertical(), 0.f);
    EXPECT_EQ(RectOf(knob).AnchoredPosition(), (Vec2{0.f, 0.f}));

    // One axis only, and a press that began elsewhere does not move it.
    stick.Axes = JoystickAxes::HorizontalOnly;
    // Pressed outside the stick and then moved onto it: a drag belongs to the object where the
    // press began.
    Input->PointerDown(0, {500.f, 500.f});
    Input->PointerMove(0, {230.f, 230.f});
    Engine.Step(0.01f);
    EXPECT_EQ(stick.Horizontal(), 0.f);
    Input->PointerUp(0, {230.f, 230.f});
    // The offset (30, 40) is exactly 50 long, so nothing is clamped and x is 30 / 50 = 0.6. The
    // vertical part would be 0.8 but is dropped by HorizontalOnly.
    Input->PointerDown(1, {230.f, 240.f});
    Engine.Step(0.01f);
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.6f);
    EXPECT_EQ(stick.Vertical(), 0.f);
    // Pointer 1 is never released and no Step follows, so the value must be reset by the disabling
    // itself.
    object.SetActive(false);  // disabled mid-drag: back to rest
    EXPECT_EQ(stick.Horizontal(), 0.f);
}
