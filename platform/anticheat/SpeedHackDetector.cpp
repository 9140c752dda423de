/*
 * Measures how far two clocks move over windows timed by the reference clock. The first Sample
 * only opens a window; later ones close it once it is long enough, judge it and open the next.
 * Enough fast windows in a row call the handler.
 */
#include "platform/anticheat/SpeedHackDetector.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

namespace Platform::AntiCheat {

SpeedHackDetector::SpeedHackDetector(ClockReading game, ClockReading reference,
                                     std::function<void()> onDetected, SpeedHackDetectorDef def)
    : _game(std::move(game)),
      _reference(std::move(reference)),
      _onDetected(std::move(onDetected)),
      _def(def) {}

void SpeedHackDetector::Restart(double game, double reference) {
    _gameStart = game;
    _referenceStart = reference;
    _started = true;
}

void SpeedHackDetector::Sample() {
    const double game = _game();
    const double reference = _reference();
    if (!_started) {
        Restart(game, reference);
        return;
    }
    const double gameElapsed = game - _gameStart;
    const double referenceElapsed = reference - _referenceStart;
    if (gameElapsed < 0.0 || referenceElapsed < 0.0) {
        // A clock that went back proves nothing either way: start over.
        _fastWindows = 0;
        Restart(game, reference);
        return;
    }
    if (referenceElapsed < _def.WindowSeconds)
        return;
    // With the defaults, a window of 30 reference seconds allows 37.5 game seconds; 40 make it
    // fast, exactly 37.5 do not.
    const bool fast = gameElapsed > referenceElapsed * _def.MaxRate;
    _fastWindows = fast ? _fastWindows + 1 : 0;
    Restart(game, reference);
    if (_fastWindows >= _def.WindowsToReport) {
        // Counting starts again from zero, so a clock that stays fast needs as many fast windows
        // again before the next call.
        _fastWindows = 0;
        if (_onDetected)
            _onDetected();
    }
}

double SpeedHackDetector::SystemReference() {
    timespec now{};
#if defined(SYS_clock_gettime) && defined(CLOCK_BOOTTIME)
    if (syscall(SYS_clock_gettime, CLOCK_BOOTTIME, &now) == 0)
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace Platform::AntiCheat
