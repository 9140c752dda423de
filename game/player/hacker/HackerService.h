#pragma once

#include <memory>
#include <string>

#include "base/Subscription.h"
#include "platform/di/Live.h"

namespace Platform {
class Engine;
class Preferences;
class SignalBus;
namespace AntiCheat {
class MemoryTamperDetector;
class PreferencesTamperDetector;
class SpeedHackDetector;
}  // namespace AntiCheat
}  // namespace Platform
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Modules::Cloud {
class IUserCloudStorage;
}

namespace CoreEngine::Scripts::Modules::Hacker {

/// Marks the player as a cheater and saves the mark, and runs the platform's tamper detectors,
/// which mark the player when they find tampering: the speed-hack detector (on the real clock
/// only), the protected preferences' detector, and the detector of the experience edited in
/// memory, which follows the game state bound now.
class HackerService : public std::enable_shared_from_this<HackerService> {
public:
    /// Seconds of real time between runs of the detectors.
    static constexpr float CheckSeconds = 1.f;

    HackerService();
    ~HackerService();

    /// The game state (current), signal bus, user storage, engine and preferences.
    void Inject(Platform::DiContainer& container);
    /// Starts the detectors.
    void Construct();

    /// Sets the cheat mark, saves it at once and fires CloudSignal::MarkAsHackerSignal; nothing
    /// when the player is already marked; only an error line while the backend client is not
    /// logged in.
    void MarkAsHacker();
    /// Runs the detectors now (they also run every CheckSeconds).
    void RunDetectors();
    /// Whether the speed-hack detector runs (never on a manual clock).
    bool SpeedHackDetectorRuns() const { return _speedHack != nullptr; }

private:
    void Arm();
    void FollowGamestate();
    void Detected(const std::string& what);

    Platform::Live<BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Cloud::IUserCloudStorage> _userCloudStorage;
    std::shared_ptr<Platform::Engine> _engine;
    std::shared_ptr<Platform::Preferences> _preferences;

    std::unique_ptr<Platform::AntiCheat::SpeedHackDetector> _speedHack;
    std::unique_ptr<Platform::AntiCheat::PreferencesTamperDetector> _preferencesTamper;
    std::unique_ptr<Platform::AntiCheat::MemoryTamperDetector> _memoryTamper;
    std::weak_ptr<BasePlayerGamestate::PlayerGamestate> _followed;  // whose experience is guarded
    Platform::Subscription _onXp;
};

}  // namespace CoreEngine::Scripts::Modules::Hacker
