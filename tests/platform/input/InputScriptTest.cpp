/*
 * Checks a text format for scripted input, first as parsed data and then as a replay. The parsing
 * tests pass text to InputScript::Parse and look either at the error, which begins with file and
 * line, or at the sections, where each wait opens a new one. The replay fixture wraps a parsed
 * script in a source, gives it to the InputSystem and steps the engine frame by frame, reading the
 * result as clicks, keys and gamepad state.
 */
#include "platform/input/InputScript.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Button.h"
#include "support/UiTest.h"

using namespace Platform;
using Kind = InputEvent::Kind;

TEST(InputScript, RefusesBadLinesNamingTheLine) {
    struct Case {
        const char* Text;
        const char* Expected;  // part of the message after "s.txt:LINE: "
        int Line;
    };
    const Case cases[] = {
        {"10 key down Q1", "unknown key 'Q1'", 1},
        {"# fine\n\n10 key press W", "unknown action 'press'", 3},
        {"x key down W", "begins with a frame number", 1},
        {"-1 key down W", "begins with a frame number", 1},
        {"99999999999 key down W", "begins with a frame number", 1},
        {"10 key down W\n5 key up W", "frame 5 comes before frame 10 of line 1", 2},
        {"10 key down", "too few words", 1},
        {"10 key down W now", "too many words", 1},
        {"10", "an event is missing", 1},
        {"10 mouse down 1 2", "unknown event 'mouse'", 1},
        {"10 pointer down 1 nan", "X and Y", 1},
        {"10 pointer down 1 2 10", "pointer ID must be 0 (mouse) to 9", 1},
        {"10 pointer hover 1 2 0", "too many words", 1},
        {"10 pad down Z", "unknown gamepad button 'Z'", 1},
        {"10 pad down A 8", "PAD must be 0 to 7", 1},
        {"10 pad axis LeftX 1.5", "[-1, 1]", 1},
        {"10 pad axis LeftTrigger -0.5", "[0, 1]", 1},
        {"10 pad axis Wheel 0", "unknown gamepad axis 'Wheel'", 1},
        {"wait MainScene", "expected wait scene NAME", 1},
        {"wait scene\n", "expected wait scene NAME", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        auto parsed = InputScript::Parse(c.Text, "s.txt");
        ASSERT_FALSE(parsed.Ok());
        const std::string prefix = "s.txt:" + std::to_string(c.Line) + ": ";
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test.
        EXPECT_EQ(parsed.ErrorText().rfind(prefix, 0), 0u) << parsed.ErrorText();
        EXPECT_NE(parsed.ErrorText().find(c.Expected), std::string::npos) << parsed.ErrorText();
    }
    EXPECT_FALSE(InputScript::Load("/nonexistent/drive.txt").Ok());
}

TEST(InputScript, ReadsSectionsRelativeFramesAndTapsInFrameOrder) {
    auto parsed = InputScript::Parse(
        "# drive\r\n"
        "  5 KEY TAP w   # names in any case\r\n"
        "5 pointer tap 640.5 200 2\n"
        "+0 pad tap start 1\n"
        "+3 pad axis lefty -0.25\n"
        "wait scene Game\n"
        "+2 pointer hover 1 2\n"
        "2 key down Space\n",
        "s.txt");
    ASSERT_TRUE(parsed.Ok()) << parsed.ErrorText();
    const auto& sections = parsed.Value().Sections();
    ASSERT_EQ(sections.size(), 2u);
    // Three taps count twice, as press and release, which gives 6; the axis, the hover and the key
    // press make 9.
    EXPECT_EQ(parsed.Value().EventCount(), 9u);

    struct Expected {
        std::int64_t Frame;
        Kind What;
        int Line;
    };
    // Entries are sorted by frame and, within a frame, by line. A tap's release lands one frame
    // after its press and keeps its line number. The "+3" counts from the written frame 5, not
    // from the releases in frame 6, and so gives 8.
    const Expected first[] = {
        {5, Kind::KeyDown, 2},           {5, Kind::PointerDown, 3},
        {5, Kind::GamepadButtonDown, 4}, {6, Kind::KeyUp, 2},
        {6, Kind::PointerUp, 3},         {6, Kind::GamepadButtonUp, 4},
        {8, Kind::GamepadAxisMoved, 5},
    };
    ASSERT_EQ(sections[0].Entries.size(), std::size(first));
    for (std::size_t i = 0; i < std::size(first); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sections[0].Entries[i].Frame, first[i].Frame);
        EXPECT_EQ(sections[0].Entries[i].Event.What, first[i].What);
        EXPECT_EQ(sections[0].Entries[i].Line, first[i].Line);
    }
    const InputEvent& pointer = sections[0].Entries[1].Event;
    EXPECT_EQ(pointer.PointerId, 2);
    EXPECT_EQ(pointer.Position, (Vec2{640.5f, 200.f}));
    EXPECT_EQ(sections[0].Entries[2].Event.Button, GamepadButton::Start);
    EXPECT_EQ(sections[0].Entries[2].Event.GamepadId, InputScript::PadIdBase + 1);
    EXPECT_EQ(sections[0].Entries[6].Event.Axis, GamepadAxis::LeftY);
    EXPECT_FLOAT_EQ(sections[0].Entries[6].Event.Value, -0.25f);

    // After a wait, frames count from the wait again.
    EXPECT_EQ(sections[1].WaitScene, "Game");
    ASSERT_EQ(sections[1].Entries.size(), 2u);
    // The "+2" is the first event after the wait and counts from 0, not from frame 8 of the
    // section before.
    EXPECT_EQ(sections[1].Entries[0].Frame, 2);
    EXPECT_EQ(sections[1].Entries[0].Event.PointerId, -1);  // hover: the mouse, no button
    EXPECT_EQ(sections[1].Entries[1].Event.Key, Key::Space);
}

namespace {

// Replays through an InputSystem, as the client does, with a UI button to press.
class InputScriptReplay : public TestSupport::UiTest {
protected:
    InputScriptReplay() {
        Engine.Scenes().Register("Game", [](Scene&) {});
        GameObject& object = Box("Play", {640.f, 200.f}, {200.f, 80.f});
        WithImage(object);
        auto& button = object.AddComponent<Button>();
        _onClick = button.OnClick.Add([this] { clickedAt = Engine.GetTime().FrameCount; });
    }

    InputScriptSource& Play(const std::string& text) {
        auto parsed = InputScript::Parse(text, "replay.txt");
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns a reference.
        EXPECT_TRUE(parsed.Ok()) << parsed.ErrorText();
        auto source = std::make_unique<InputScriptSource>(std::move(parsed).Value());
        // Taken before the pointer is moved away. The move hands over ownership but leaves the
        // object in place, so the reference holds for as long as the input system keeps the
        // source.
        InputScriptSource& ref = *source;
        Engine.GetSystem<InputSystem>()->AddSource(std::move(source));
        return ref;
    }
    void Frame() { Engine.Step(1.f / 60.f); }

    std::int64_t clickedAt = 0;
    Subscription _onClick;
};

}  // namespace

TEST_F(InputScriptReplay, EventsArriveAtTheirFramesAndAfterTheWaitedScene) {
    // Script frames count from the start of the replay. Starting at 0 makes them equal to the
    // engine's FrameCount, which the checks below rely on.
    ASSERT_EQ(Engine.GetTime().FrameCount, 0);
    InputScriptSource& script = Play(
        "3 pointer tap 640 200\n"
        "4 key down W\n"
        "wait scene Game\n"
        "0 key up W\n"
        "2 pad tap A\n");
    Frame();
    EXPECT_EQ(clickedAt, 0);
    // The tap pressed in frame 3 clicks the button when it is released, one frame later.
    while (Engine.GetTime().FrameCount < 4)
        Frame();
    EXPECT_EQ(clickedAt, 4);
    EXPECT_TRUE(Input->GetKeyDown(Key::W));

    // Holding: nothing more happens until the scene is there.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(Input->GetKey(Key::W));
    EXPECT_FALSE(script.Finished());
    Engine.Scenes().LoadSceneAsync("Game");
    Frame();  // the load runs after this frame's input
    EXPECT_TRUE(Input->GetKey(Key::W));
    Frame();
    // This is frame 0 of the second section, the first input taken after the load. The pad's tap
    // in frame 2 therefore comes two steps later.
    EXPECT_TRUE(Input->GetKeyUp(Key::W));
    EXPECT_EQ(Input->FirstGamepad(), nullptr);
    Frame();
    Frame();
    const GamepadState* pad = Input->FirstGamepad();
    ASSERT_NE(pad, nullptr);  // the script's pad is plugged in at its first use
    EXPECT_TRUE(pad->GetButtonDown(GamepadButton::A));
    Frame();
    EXPECT_TRUE(Input->FirstGamepad()->GetButtonUp(GamepadButton::A));
    // The tap on A was pressed in frame 2 and released in frame 3, which was the script's last
    // event.
    EXPECT_TRUE(script.Finished());
}
