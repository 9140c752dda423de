/*
 * Feeds real SDL state and events through the input source and checks what comes out on the game
 * side. One path runs from a virtual joystick through Poll into the gamepad list held by Input;
 * the other runs from pushed window events through the same Poll into the engine, whose components
 * hear of focus and pause. Nothing set or pushed on the SDL side shows up in the assertions until
 * the next Frame call.
 */
#include "platform/input/SdlInputSource.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "support/EngineTest.h"

using namespace Platform;

namespace {

class SdlGamepads : public TestSupport::EngineTest {
protected:
    // Lets the source read SDL's queue, then starts a frame.
    void Frame() {
        Source.Poll(State, Engine);
        State.BeginFrame();
    }

    SdlInputSource Source;
    Input State;
};

}  // namespace

// A virtual controller stands in for a pad plugged in while the game runs.
TEST_F(SdlGamepads, PadPluggedInMidGameReportsButtonsAndSticksUntilUnplugged) {
    Frame();
    const std::size_t before = State.Gamepads().size();  // a real pad may be plugged in too
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    Frame();
    ASSERT_EQ(State.Gamepads().size(), before + 1);
    // The attach call returned a device index, while SDL looks up an open joystick by instance id;
    // the lookup succeeds only because the source has opened the pad.
    const int id = State.Gamepads().back().Id;
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(stick, nullptr);

    // Virtual values are only stored here; SDL applies them at its next joystick update.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // stick pulled down
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Frame();
    const GamepadState& pad = State.Gamepads().back();
    EXPECT_TRUE(pad.GetButtonDown(GamepadButton::A));
    EXPECT_FLOAT_EQ(pad.Axis(GamepadAxis::LeftY), -1.f);  // y up, unlike SDL's
    EXPECT_FLOAT_EQ(pad.Axis(GamepadAxis::RightTrigger), 1.f);

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    Frame();
    EXPECT_TRUE(State.Gamepads().back().GetButtonUp(GamepadButton::A));
    EXPECT_FALSE(State.Gamepads().back().GetButton(GamepadButton::A));

    // Detaching takes the device index again, not the instance id.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    Frame();
    EXPECT_EQ(State.Gamepads().size(), before);
}

namespace {

class SdlWindowEvents : public SdlGamepads {};

}  // namespace

TEST_F(SdlWindowEvents, FocusAndMinimiseReachComponentsAsFocusAndPause) {
    ActiveScene().CreateObject("menu").AddComponent<TestSupport::Recorder>(journal, "menu");
    Frame();
    // Drops what the recorder noted while it was being added, so the lists below hold window
    // events alone.
    journal.clear();
    auto window = [this](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        // A failed ASSERT leaves only this lambda, not the test.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Frame();
    };
    window(SDL_WINDOWEVENT_FOCUS_LOST);  // alt-tab: focus only, the game runs on
    EXPECT_EQ(journal, (std::vector<std::string>{"menu.Unfocus"}));
    EXPECT_FALSE(Engine.App().IsFocused());
    EXPECT_FALSE(Engine.App().IsPaused());
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window(SDL_WINDOWEVENT_FOCUS_LOST);  // minimising takes the focus first
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);  // already told
    // The journal was not cleared since the first check, so its leading Unfocus belongs to that
    // earlier event.
    EXPECT_EQ(journal, (std::vector<std::string>{"menu.Unfocus", "menu.Focus", "menu.Unfocus",
                                                 "menu.Pause", "menu.Resume", "menu.Focus"}));
    journal.clear();
    // No focus event is pushed this time, so hiding and showing must bring the focus changes by
    // themselves.
    window(SDL_WINDOWEVENT_HIDDEN);
    window(SDL_WINDOWEVENT_SHOWN);
    EXPECT_EQ(journal, (std::vector<std::string>{"menu.Unfocus", "menu.Pause", "menu.Resume",
                                                 "menu.Focus"}));
}
