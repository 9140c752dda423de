#pragma once

#include <functional>

namespace Platform::AntiCheat {

/// Settings of a SpeedHackDetector.
struct SpeedHackDetectorDef {
    /// Seconds of reference time that one comparison spans.
    double WindowSeconds = 30.0;
    /// Game seconds per reference second above which a window counts as fast.
    double MaxRate = 1.25;
    /// Fast windows in a row needed before a report.
    int WindowsToReport = 2;
};

/// Notices the game's clock running faster than the operating system's over long windows, the
/// mark of a tool that speeds up the game's time calls. Only a clock that runs ahead counts: a
/// clock that falls behind (a slow frame, a stopped or sleeping process or machine) never does.
/// Give it the real clock only: a manual or stepped clock runs ahead by design.
/// Main thread only.
class SpeedHackDetector {
public:
    /// Seconds since an arbitrary start, never decreasing.
    using ClockReading = std::function<double()>;

    /// `game` is the clock the game runs on, `reference` one the tool cannot reach (see
    /// SystemReference); `onDetected` runs once for each run of fast windows.
    SpeedHackDetector(ClockReading game, ClockReading reference, std::function<void()> onDetected,
                      SpeedHackDetectorDef def = {});

    /// Reads both clocks; at the end of each window compares how far each moved. Call it about
    /// once a second; gaps between calls are harmless.
    void Sample();

    /// The system's boot-time clock in seconds, read by a direct system call rather than through
    /// the C library, so that a hook on the library's time functions does not change it. It keeps
    /// counting while the machine sleeps.
    static double SystemReference();

private:
    void Restart(double game, double reference);

    ClockReading _game;
    ClockReading _reference;
    std::function<void()> _onDetected;
    SpeedHackDetectorDef _def;
    bool _started = false;
    double _gameStart = 0.0;
    double _referenceStart = 0.0;
    int _fastWindows = 0;
};

}  // namespace Platform::AntiCheat
