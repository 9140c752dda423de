/*
 * Runs the tamper detectors on a repeating timer and turns a finding into a saved cheat mark.
 * Construct needs the injected members; it creates the detectors, attaches the memory guard to the
 * current game state and arms the timer, which re-arms itself after each run. Findings go through
 * Detected to MarkAsHacker, which other code can also call directly.
 */
#include "game/player/hacker/HackerService.h"

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/player/PlayerGamestate.h"
#include "platform/anticheat/MemoryTamperDetector.h"
#include "platform/anticheat/PreferencesTamperDetector.h"
#include "platform/anticheat/SpeedHackDetector.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/prefs/Preferences.h"
#include "platform/signals/SignalBus.h"
#include "platform/tween/TweenManager.h"

namespace CoreEngine::Scripts::Modules::Hacker {

using BasePlayerGamestate::PlayerGamestate;
using Signals::CloudSignal;

namespace {
// Guard, Accept and Release must all use this same name.
constexpr const char* XpGuard = "Xp";
}  // namespace

// Defined here, where the detector types are complete, as the unique_ptr members need for their
// destruction.
HackerService::HackerService() = default;
HackerService::~HackerService() = default;

void HackerService::Inject(Platform::DiContainer& container) {
    _playerGamestate = Platform::Live<PlayerGamestate>(container);
    _signalBus = container.Resolve<Platform::SignalBus>();
    _userCloudStorage = container.Resolve<Cloud::IUserCloudStorage>();
    _engine = container.Resolve<Platform::Engine>();
    _preferences = container.Resolve<Platform::Preferences>();
}

void HackerService::Construct() {
    // A manual clock (tests, stepped headless runs) runs ahead of the system's by design.
    if (!_engine->HasManualClock()) {
        _speedHack = std::make_unique<Platform::AntiCheat::SpeedHackDetector>(
            [] { return Platform::RealClock().Now(); },
            &Platform::AntiCheat::SpeedHackDetector::SystemReference,
            [this] { Detected("the game's clock runs faster than the system's"); });
    }
    // The callbacks may hold a plain this because the service owns the detectors.
    _preferencesTamper = std::make_unique<Platform::AntiCheat::PreferencesTamperDetector>(
        *_preferences, [this](const std::string& what) { Detected(what); });
    _memoryTamper = std::make_unique<Platform::AntiCheat::MemoryTamperDetector>(
        [this](const std::string& name) { Detected(name + " was changed in memory"); });
    // Needs _memoryTamper, so it comes after the detectors are created.
    FollowGamestate();
    if (_speedHack)
        _speedHack->Sample();
    Arm();
}

void HackerService::Arm() {
    // Held weakly so that a pending call does not keep the service alive; once the service is
    // gone, the chain of calls ends.
    std::weak_ptr<HackerService> weak = weak_from_this();
    _engine->Tweens().DelayedCall(
        CheckSeconds,
        [weak] {
            if (auto self = weak.lock()) {
                self->RunDetectors();
                self->Arm();
            }
        },
        true);
}

void HackerService::FollowGamestate() {
    // With no game state bound, the guard and the subscription are dropped, so the next state
    // bound is followed afresh.
    if (!_playerGamestate.IsBound()) {
        _memoryTamper->Release(XpGuard);
        _onXp.Reset();
        _followed.reset();
        return;
    }
    std::shared_ptr<PlayerGamestate> state = _playerGamestate.Get();
    if (_followed.lock() == state)
        return;
    // A new game state was bound (a reconnection): guard its experience from now on.
    _followed = state;
    // The guard must not keep a replaced game state alive; it reads 0 once that state is gone.
    std::weak_ptr<PlayerGamestate> weak = state;
    _memoryTamper->Guard(XpGuard, [weak]() -> double {
        auto followed = weak.lock();
        return followed ? followed->Xp.Value() : 0.0;
    });
    // Changes made through Xp itself are accepted by the guard, so ordinary gains do not count as
    // tampering.
    _onXp = state->Xp.OnValueChange([this] { _memoryTamper->Accept(XpGuard); });
}

void HackerService::RunDetectors() {
    if (_speedHack)
        _speedHack->Sample();
    _preferencesTamper->Check();
    // Comes before the memory check so that the check covers the state bound now, not a replaced
    // one.
    FollowGamestate();
    _memoryTamper->Check();
}

void HackerService::Detected(const std::string& what) {
    Platform::Log::Error("HackerService: " + what);
    MarkAsHacker();
}

void HackerService::MarkAsHacker() {
    if (!_playerGamestate.IsBound()) {
        Platform::Log::Error("HackerService: there is no game state to mark");
        return;
    }
    std::shared_ptr<PlayerGamestate> state = _playerGamestate.Get();
    if (state->IsHacker.Value())
        return;
    // Leaves before the mark is set, so a later call can still set and save it.
    if (!_userCloudStorage->IsConnected()) {
        Platform::Log::Error("MarkAsHacker not connected ");
        return;
    }
    // Set before the save signal is fired, so that the state to be saved already carries the mark.
    state->IsHacker.SetValue(true);
    _signalBus->Fire(CloudSignal::SendPlayerGamestateSignal(true));
    _signalBus->Fire(CloudSignal::MarkAsHackerSignal{});
}

}  // namespace CoreEngine::Scripts::Modules::Hacker
