/*
 * Reads timed input scripts and replays them into Input. Parse splits the text into lines,
 * LineReader turns an event line into an InputEvent, and the entries gather in sections, with a
 * new one at each wait line. InputScriptSource walks the sections as it is polled: it holds at a
 * section until its scene is ready, then pushes the entries whose frame has come. Frames of the
 * first section count from engine frame 0, those of later sections from the frame on which their
 * wait ended.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace Platform {
namespace {

// Checked on the number as written and again after a relative one is added, so a sum reaches at
// most 2,000,000,000 and cannot overflow 64 bits.
constexpr std::int64_t MaxFrame = 1'000'000'000;
// 16 shifted left by 20 is 16,777,216 bytes; Load shifts it back to report 16 MiB.
constexpr std::uintmax_t MaxFileBytes = 16u << 20;

// Compares without regard to case. Sizes are compared first because std::equal reads as many
// characters from `b` as `a` has. The casts matter because std::tolower is undefined for negative
// char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Leaves `out` untouched when no name matches, so a caller's default survives.
template <typename T, std::size_t N>
bool FindName(const std::pair<std::string_view, T> (&table)[N], std::string_view name, T& out) {
    for (const auto& [n, value] : table)
        if (SameName(n, name)) {
            out = value;
            return true;
        }
    return false;
}

// Several names may give one key: "1" and "Num1", "Enter" and "Return", "Esc" and "Escape". Lookup
// goes through SameName, so "space" works too.
constexpr std::pair<std::string_view, Key> KeyNames[] = {
    {"A", Key::A},
    {"B", Key::B},
    {"C", Key::C},
    {"D", Key::D},
    {"E", Key::E},
    {"F", Key::F},
    {"G", Key::G},
    {"H", Key::H},
    {"I", Key::I},
    {"J", Key::J},
    {"K", Key::K},
    {"L", Key::L},
    {"M", Key::M},
    {"N", Key::N},
    {"O", Key::O},
    {"P", Key::P},
    {"Q", Key::Q},
    {"R", Key::R},
    {"S", Key::S},
    {"T", Key::T},
    {"U", Key::U},
    {"V", Key::V},
    {"W", Key::W},
    {"X", Key::X},
    {"Y", Key::Y},
    {"Z", Key::Z},
    {"1", Key::Num1},
    {"2", Key::Num2},
    {"3", Key::Num3},
    {"4", Key::Num4},
    {"5", Key::Num5},
    {"6", Key::Num6},
    {"7", Key::Num7},
    {"8", Key::Num8},
    {"9", Key::Num9},
    {"0", Key::Num0},
    {"Num1", Key::Num1},
    {"Num2", Key::Num2},
    {"Num3", Key::Num3},
    {"Num4", Key::Num4},
    {"Num5", Key::Num5},
    {"Num6", Key::Num6},
    {"Num7", Key::Num7},
    {"Num8", Key::Num8},
    {"Num9", Key::Num9},
    {"Num0", Key::Num0},
    {"Return", Key::Return},
    {"Enter", Key::Return},
    {"Escape", Key::Escape},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Space", Key::Space},
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F5", Key::F5},
    {"F6", Key::F6},
    {"F7", Key::F7},
    {"F8", Key::F8},
    {"F9", Key::F9},
    {"F10", Key::F10},
    {"F11", Key::F11},
    {"F12", Key::F12},
    {"Right", Key::Right},
    {"Left", Key::Left},
    {"Down", Key::Down},
    {"Up", Key::Up},
    {"LeftCtrl", Key::LeftCtrl},
    {"LeftShift", Key::LeftShift},
    {"LeftAlt", Key::LeftAlt},
    {"LeftGui", Key::LeftGui},
    {"RightCtrl", Key::RightCtrl},
    {"RightShift", Key::RightShift},
    {"RightAlt", Key::RightAlt},
    {"RightGui", Key::RightGui},
    {"Esc", Key::Escape},
};

// Shares names such as "A" with the key table; the device word of the line decides which table is
// searched.
constexpr std::pair<std::string_view, GamepadButton> ButtonNames[] = {
    {"A", GamepadButton::A},
    {"B", GamepadButton::B},
    {"X", GamepadButton::X},
    {"Y", GamepadButton::Y},
    {"Back", GamepadButton::Back},
    {"Guide", GamepadButton::Guide},
    {"Start", GamepadButton::Start},
    {"LeftStick", GamepadButton::LeftStick},
    {"RightStick", GamepadButton::RightStick},
    {"LeftShoulder", GamepadButton::LeftShoulder},
    {"RightShoulder", GamepadButton::RightShoulder},
    {"DpadUp", GamepadButton::DpadUp},
    {"DpadDown", GamepadButton::DpadDown},
    {"DpadLeft", GamepadButton::DpadLeft},
    {"DpadRight", GamepadButton::DpadRight},
};

// A trigger added here also needs adding to the trigger test in Read, or it would accept negative
// values.
constexpr std::pair<std::string_view, GamepadAxis> AxisNames[] = {
    {"LeftX", GamepadAxis::LeftX},
    {"LeftY", GamepadAxis::LeftY},
    {"RightX", GamepadAxis::RightX},
    {"RightY", GamepadAxis::RightY},
    {"LeftTrigger", GamepadAxis::LeftTrigger},
    {"RightTrigger", GamepadAxis::RightTrigger},
};

// from_chars stops at the first character it can't use, so the end check is what rejects "12x".
// Empty text and numbers too big for 64 bits fail through `ec`.
bool ParseInt(std::string_view text, std::int64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// from_chars also accepts "inf" and "nan"; the finite check keeps them out of positions and axis
// values.
bool ParseFloat(std::string_view text, float& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The words are views into the caller's text and must not outlive it. A '#' starts a comment even
// inside a word, so "tap#x" yields "tap".
std::vector<std::string_view> Words(std::string_view line) {
    if (const auto hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const std::size_t begin = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        // Trailing spaces bring the loop to the end with no word begun; without this test an empty
        // word would be added.
        if (i > begin)
            words.push_back(line.substr(begin, i - begin));
    }
    return words;
}

// Reads the events of one line; a text naming the fault, or empty.
class LineReader {
public:
    // Keeps a reference, so the word list must outlive the reader; Parse uses a reader for a
    // single call.
    LineReader(const std::vector<std::string_view>& words) : _words(words) {}

    // Fills `down` (and `up` for a tap); false with `error` set on a bad line.
    bool Read(InputEvent& down, bool& tap, std::string& error) {
        using Kind = InputEvent::Kind;
        tap = false;
        // Word 0 is the frame, which Parse has already read, so the event itself begins at word 1.
        if (_words.size() < 2)
            return Fail(error, "an event is missing after the frame");
        const std::string_view device = _words[1];
        // A missing action becomes an empty view, which the word count check of the device then
        // reports as too few words.
        const std::string_view action = _words.size() > 2 ? _words[2] : std::string_view{};
        if (SameName(device, "key")) {
            if (!Count(4, 4, error, "key down|up|tap KEY"))
                return false;
            Key key = Key::Unknown;
            if (!FindName(KeyNames, _words[3], key))
                return Fail(error, "unknown key '" + std::string(_words[3]) + "'");
            Kind kind;
            if (!Action(action, kind, tap, Kind::KeyDown, Kind::KeyUp, error))
                return false;
            down = InputEvent::Keyboard(kind, key);
            return true;
        }
        if (SameName(device, "pointer")) {
            // Hover takes no ID, so it must have exactly 5 words, while the other pointer actions
            // may have a sixth.
            const bool hover = SameName(action, "hover");
            if (!Count(5, hover ? 5 : 6, error,
                       "pointer down|up|move|tap X Y [ID], or pointer hover X Y"))
                return false;
            Vec2 at;
            if (!ParseFloat(_words[3], at.x) || !ParseFloat(_words[4], at.y))
                return Fail(error, "a pointer needs X and Y in screen units, got '" +
                                       std::string(_words[3]) + " " + std::string(_words[4]) + "'");
            // Hover uses -1, the same ID as Input::Hover, to move the mouse without a press.
            // Otherwise a line without an ID means the mouse, 0.
            std::int64_t id = hover ? -1 : 0;
            if (_words.size() == 6 &&
                (!ParseInt(_words[5], id) || id < 0 || id >= InputScript::MaxPointers))
                return Fail(error, "pointer ID must be 0 (mouse) to " +
                                       std::to_string(InputScript::MaxPointers - 1) + ", got '" +
                                       std::string(_words[5]) + "'");
            // Both hover and move keep this kind. The remaining words go through Action, which
            // rejects unknown ones.
            Kind kind = Kind::PointerMove;
            if (!hover && !SameName(action, "move") &&
                !Action(action, kind, tap, Kind::PointerDown, Kind::PointerUp, error))
                return false;
            down = InputEvent::Pointer(kind, static_cast<int>(id), at);
            return true;
        }
        if (SameName(device, "pad")) {
            const bool axis = SameName(action, "axis");
            // An axis line has one word more for its value, which also shifts the optional pad
            // number. "10 pad tap A" has 4 words and means pad 0; "10 pad tap A 1" has 5 and means
            // pad 1.
            if (!Count(axis ? 5 : 4, axis ? 6 : 5, error,
                       "pad down|up|tap BUTTON [PAD], or pad axis AXIS VALUE [PAD]"))
                return false;
            std::int64_t pad = 0;
            const std::size_t padWord = axis ? 5 : 4;
            if (_words.size() > padWord &&
                (!ParseInt(_words[padWord], pad) || pad < 0 || pad >= InputScript::MaxPads))
                return Fail(error, "PAD must be 0 to " + std::to_string(InputScript::MaxPads - 1) +
                                       ", got '" + std::string(_words[padWord]) + "'");
            if (axis) {
                // The event is made before the axis lookup because FindName writes straight into
                // it. The script's pad number is offset by PadIdBase to form the gamepad ID.
                down = InputEvent::Pad(Kind::GamepadAxisMoved,
                                       InputScript::PadIdBase + static_cast<int>(pad));
                if (!FindName(AxisNames, _words[3], down.Axis))
                    return Fail(error, "unknown gamepad axis '" + std::string(_words[3]) + "'");
                const bool trigger =
                    down.Axis == GamepadAxis::LeftTrigger || down.Axis == GamepadAxis::RightTrigger;
                // Triggers rest at 0 and sticks go both ways, so -0.5 is accepted for LeftX but
                // refused for LeftTrigger.
                const float low = trigger ? 0.f : -1.f;
                if (!ParseFloat(_words[4], down.Value) || down.Value < low || down.Value > 1.f)
                    return Fail(error, std::string("an axis value must lie in ") +
                                           (trigger ? "[0, 1]" : "[-1, 1]") + ", got '" +
                                           std::string(_words[4]) + "'");
                return true;
            }
            Kind kind;
            if (!Action(action, kind, tap, Kind::GamepadButtonDown, Kind::GamepadButtonUp, error))
                return false;
            down = InputEvent::Pad(kind, InputScript::PadIdBase + static_cast<int>(pad));
            if (!FindName(ButtonNames, _words[3], down.Button))
                return Fail(error, "unknown gamepad button '" + std::string(_words[3]) + "'");
            return true;
        }
        return Fail(error, "unknown event '" + std::string(device) +
                               "' (expected key, pointer, pad or a wait line)");
    }

private:
    // Returns false so that a caller can set the error and give up in one statement.
    static bool Fail(std::string& error, std::string text) {
        error = std::move(text);
        return false;
    }
    // Both limits include the frame word, so "5 key tap A" counts as 4.
    bool Count(std::size_t least, std::size_t most, std::string& error, const char* usage) const {
        if (_words.size() >= least && _words.size() <= most)
            return true;
        return Fail(error, std::string(_words.size() < least ? "too few" : "too many") +
                               " words; expected FRAME " + usage);
    }
    // Writes `kind` only on success. An "up" leaves `tap` as it was, which is why Read clears it
    // first.
    static bool Action(std::string_view action, InputEvent::Kind& kind, bool& tap,
                       InputEvent::Kind downKind, InputEvent::Kind upKind, std::string& error) {
        if (SameName(action, "down") || SameName(action, "tap")) {
            kind = downKind;
            tap = SameName(action, "tap");
            return true;
        }
        if (SameName(action, "up")) {
            kind = upKind;
            return true;
        }
        return Fail(error, "unknown action '" + std::string(action) + "'");
    }

    const std::vector<std::string_view>& _words;
};

// Parse calls this for taps only, so the default case stands for GamepadButtonDown.
InputEvent::Kind UpOf(InputEvent::Kind down) {
    switch (down) {
        case InputEvent::Kind::KeyDown:
            return InputEvent::Kind::KeyUp;
        case InputEvent::Kind::PointerDown:
            return InputEvent::Kind::PointerUp;
        default:
            return InputEvent::Kind::GamepadButtonUp;
    }
}

}  // namespace

Result<InputScript> InputScript::Parse(std::string_view text, std::string_view sourceName) {
    InputScript script;
    // The first section has no scene to wait for and takes the lines before the first wait line.
    // It exists even for an empty script, so back() below is valid.
    script._sections.emplace_back();
    std::int64_t previous = 0;
    int previousLine = 0;
    int lineNumber = 0;
    std::size_t at = 0;
    // With `<=`, a text ending in a newline gets one last empty line, which is skipped. A last
    // line without a newline sets `at` to size + 1, which ends the loop.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Drops the carriage return of Windows line ends, so it doesn't show up in the quoted line
        // of an error.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string_view> words = Words(line);
        if (words.empty())
            continue;
        auto fail = [&](const std::string& why) {
            return Error{std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + why +
                         " in \"" + std::string(line) + "\""};
        };
        // Opens a new section and resets the frame count, so the next lines may start again at 0
        // or at +N from the end of the wait.
        if (SameName(words[0], "wait")) {
            if (words.size() != 3 || !SameName(words[1], "scene"))
                return fail("expected wait scene NAME");
            Section section;
            section.WaitScene = std::string(words[2]);
            section.WaitLine = lineNumber;
            script._sections.push_back(std::move(section));
            previous = 0;
            previousLine = 0;
            continue;
        }
        const bool relative = words[0].front() == '+';
        std::int64_t frame = 0;
        // The '+' is cut off because from_chars doesn't accept it. A lone "+" leaves empty text
        // and fails, and "+-5" fails as negative.
        if (!ParseInt(relative ? words[0].substr(1) : words[0], frame) || frame < 0 ||
            frame > MaxFrame)
            return fail("a line begins with a frame number (0 to " + std::to_string(MaxFrame) +
                        ", or +N after the line before), got '" + std::string(words[0]) + "'");
        // Lines at 10, +5 and +5 fall on frames 10, 15 and 20; a plain 12 after them is refused,
        // since absolute frames may repeat but not go back.
        if (relative)
            frame += previous;
        else if (frame < previous)
            return fail("frame " + std::to_string(frame) + " comes before frame " +
                        std::to_string(previous) + " of line " + std::to_string(previousLine));
        if (frame > MaxFrame)
            return fail("frame " + std::to_string(frame) + " is past " + std::to_string(MaxFrame));
        InputEvent event;
        bool tap = false;
        std::string error;
        if (!LineReader(words).Read(event, tap, error))
            return fail(error);
        auto& entries = script._sections.back().Entries;
        entries.push_back({lineNumber, frame, event});
        if (tap) {
            // The release is the same event with its kind swapped, one frame later: "5 key tap A"
            // gives KeyDown at 5 and KeyUp at 6. If "6 key down A" follows, the stable sort keeps
            // the release ahead of the new press.
            event.What = UpOf(event.What);
            entries.push_back({lineNumber, frame + 1, event});
        }
        // Keeps the frame of the press, not of a tap's release, so +1 after a tap at 5 means 6.
        previous = frame;
        previousLine = lineNumber;
    }
    // A tap's release may fall after later lines of the same frame.
    for (Section& section : script._sections)
        std::stable_sort(section.Entries.begin(), section.Entries.end(),
                         [](const Entry& a, const Entry& b) { return a.Frame < b.Frame; });
    return script;
}

Result<InputScript> InputScript::Load(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload reports a missing or unreadable file as a returned Error instead of
    // an exception.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return Error{"cannot read " + path.string() + ": " + ec.message()};
    // Tested before reading, so an oversized file is never pulled into memory.
    if (size > MaxFileBytes)
        return Error{path.string() + " is larger than " + std::to_string(MaxFileBytes >> 20) +
                     " MiB"};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error{"cannot read " + path.string()};
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary text lives until Parse returns, which covers the word views into it. Errors
    // name just the file, without its directory.
    return Parse(text.str(), path.filename().string());
}

// A tap counts as two events, and wait lines count as none.
std::size_t InputScript::EventCount() const {
    std::size_t count = 0;
    for (const Section& section : _sections)
        count += section.Entries.size();
    return count;
}

InputScriptSource::InputScriptSource(InputScript script, SceneReady ready)
    : _script(std::move(script)), _ready(std::move(ready)) {
    // Without a callback, a scene is ready when it is the active one by name and HasPending is
    // false. No active scene means not ready.
    if (!_ready)
        _ready = [](Engine& engine, const std::string& name) {
            const Scene* active = engine.Scenes().ActiveScene();
            return active && active->Name() == name && !engine.Scenes().HasPending();
        };
}

// Resumes from `_section`, `_next` and `_started`, which carry the position between calls. One
// call may push several entries and pass through several sections. Entries whose frame was missed
// are still pushed, late, on the next poll.
void InputScriptSource::Poll(Input& input, Engine& engine) {
    const std::int64_t frame = engine.GetTime().FrameCount;
    const auto& sections = _script.Sections();
    while (_section < sections.size()) {
        const InputScript::Section& section = sections[_section];
        if (!_started) {
            // Leaves `_started` false, so the next poll asks again.
            if (!section.WaitScene.empty() && !_ready(engine, section.WaitScene))
                return;
            _started = true;
            // If a wait ends on frame 120, an entry at 0 is pushed in this same poll and one at 5
            // on frame 125.
            _anchor = section.WaitScene.empty() ? 0 : frame;
        }
        for (; _next < section.Entries.size(); ++_next) {
            const InputScript::Entry& entry = section.Entries[_next];
            // Parse sorted the entries by frame, so the first one not yet due ends the poll.
            if (_anchor + entry.Frame > frame)
                return;
            const int pad = entry.Event.GamepadId;
            const bool padEvent = entry.Event.What == InputEvent::Kind::GamepadButtonDown ||
                                  entry.Event.What == InputEvent::Kind::GamepadButtonUp ||
                                  entry.Event.What == InputEvent::Kind::GamepadAxisMoved;
            // Input drops events of a pad it doesn't know, so the connect event must go first. It
            // is sent once per pad, as `_connected` is kept across sections.
            if (padEvent &&
                std::find(_connected.begin(), _connected.end(), pad) == _connected.end()) {
                _connected.push_back(pad);
                InputEvent connect = InputEvent::Pad(InputEvent::Kind::GamepadConnected, pad);
                connect.GamepadName = "script pad " + std::to_string(pad - InputScript::PadIdBase);
                input.Push(std::move(connect));
            }
            input.Push(entry.Event);
        }
        // The loop goes on at once, so the next section may start in this poll if its scene is
        // ready. After the last section, further polls do nothing.
        ++_section;
        _next = 0;
        _started = false;
    }
}

}  // namespace Platform
