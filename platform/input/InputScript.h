#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "platform/input/IInputSource.h"
#include "platform/input/InputEvent.h"

namespace Platform {

/// Input events to replay at given frames, read from a line-based text (README, "Input scripts"):
///
///     # the menu's Play button, then drive forward for two seconds
///     wait scene MainScene
///     10 pointer tap 640 200
///     wait scene Game
///     30 key down W
///     +120 key up W
///
/// A line is `FRAME EVENT ARGS...`, or `wait scene NAME`. FRAME counts from the last wait (from
/// the start of the run before any), `+N` is N frames after the line before.
class InputScript {
public:
    /// One event at its frame, or a wait for a scene.
    struct Entry {
        int Line = 0;            ///< 1-based line of the text
        std::int64_t Frame = 0;  ///< frames after the section's start
        InputEvent Event;
    };
    /// Events between two waits, in frame order; `WaitScene` (empty for the first section)
    /// must be settled before they begin.
    struct Section {
        std::string WaitScene;
        int WaitLine = 0;
        std::vector<Entry> Entries;
    };

    /// First id of the script's virtual gamepads (`pad ... P` is this + P), apart from SDL's.
    static constexpr int PadIdBase = 1 << 20;
    static constexpr int MaxPads = 8;
    /// Pointer 0 is the mouse, 1 and up fingers.
    static constexpr int MaxPointers = 10;

    /// Parses a script; an error names the source and line ("drive.txt:3: unknown key 'Q1'").
    static Result<InputScript> Parse(std::string_view text, std::string_view sourceName);
    /// Reads and parses a file.
    static Result<InputScript> Load(const std::filesystem::path& path);

    const std::vector<Section>& Sections() const { return _sections; }
    /// Events in the script (a tap counts as two).
    std::size_t EventCount() const;

private:
    std::vector<Section> _sections;
};

/// Plays a script into the engine's Input at the start of each frame, through the same queue as
/// device events, so components see it as real input.
class InputScriptSource final : public IInputSource {
public:
    /// Whether the named scene is loaded and ready for input; default: it is the active scene
    /// and no scene operation is pending.
    using SceneReady = std::function<bool(Engine&, const std::string&)>;

    explicit InputScriptSource(InputScript script, SceneReady ready = {});

    void Poll(Input& input, Engine& engine) override;
    /// Every event was delivered.
    bool Finished() const { return _section >= _script.Sections().size(); }

private:
    InputScript _script;
    SceneReady _ready;
    std::size_t _section = 0;
    std::size_t _next = 0;        // entry of the section
    bool _started = false;        // the section's wait is over
    std::int64_t _anchor = 0;     // frame count the section counts from
    std::vector<int> _connected;  // virtual pads already announced
};

}  // namespace Platform
