/*
 * Plays through menu and match with a small state machine that AfterUpdate moves by at most one
 * step per call. It waits for the settled menu, presses Play, waits for the settled match scene
 * and then for the menu to return, where a bot begins again and a player's script is done.
 * PressPlay tells whether the press happened, and the state moves on only then, so a menu that is
 * not ready is simply tried again on a later update. The time of the press is the base of the
 * logged duration.
 */
#include "apps/bumper/AutoPlay.h"

#include <cstdio>

#include "base/Log.h"
#include "game/app/GameApplication.h"
#include "game/app/signals/CloudSignal.h"
#include "game/menu/PlayButtonController.h"
#include "game/player/PlayerGamestate.h"
#include "game/ui/PopupOnlyTextController.h"
#include "game/ui/WindowManager.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace {

using CoreEngine::Scripts::Context::Bindings::GameApplication;

}  // namespace

AutoPlay::AutoPlay(std::weak_ptr<Platform::DiContainer> root, bool asBot)
    : _root(std::move(root)), _asBot(asBot) {}

void AutoPlay::NameAsBot(Platform::DiContainer& root) {
    using CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;
    auto state = root.TryResolve<PlayerGamestate>();
    if (!state)
        return;
    // An unset nick counts as empty and ends up as plain "Bot". The prefix check below makes
    // repeated calls harmless: a name already changed is neither set nor sent again.
    const std::string nick = state->Nick.Value().value_or("");
    if (nick.rfind("Bot", 0) == 0)
        return;
    // "Player123456" becomes "Bot123456": the digits keep bots of one machine apart.
    std::string digits;
    for (char c : nick)
        if (c >= '0' && c <= '9')
            digits += c;
    // The name is set before the signal is fired, so that handlers of the signal find the new one
    // in the state.
    state->Nick.SetValue("Bot" + digits);
    root.Resolve<Platform::SignalBus>()->Fire(
        CoreEngine::Scripts::Signals::CloudSignal::SendPlayerGamestateSignal(true));
}

bool AutoPlay::PressPlay(Platform::Engine& engine, Platform::DiContainer& root) {
    auto windows = root.TryResolve<CoreEngine::Scripts::Views::Popups::WindowManager>();
    if (windows && windows->Count() > 0) {
        // A bot answers the connection's error popup; a player's script leaves it to the player.
        auto* top = windows->Windows().back().Get();
        auto* popup = top ? top->GetComponentInChildren<
                                CoreEngine::Scripts::Views::Popups::PopupOnlyTextController>()
                          : nullptr;
        // Even after OK the result is false: Play is pressed on a later update, once no window is
        // left.
        if (_asBot && popup && popup->Ok)
            popup->Ok->Press();
        return false;  // a player cannot press through a popup either
    }
    auto* play =
        engine.FindObjectOfType<CoreEngine::Scripts::Modules::MainMenu::PlayButtonController>();
    auto* button = play ? play->GetGameObject().GetComponent<Platform::Button>() : nullptr;
    if (!button)
        return false;
    if (_asBot)
        NameAsBot(root);
    // Taken before Press(), so that work the press does synchronously counts towards the logged
    // time.
    _pressedAt = std::chrono::steady_clock::now();
    Platform::Log::Info("AutoPlay: pressing Play");
    button->Press();
    return true;
}

void AutoPlay::AfterUpdate(Platform::Engine& engine) {
    auto root = _root.lock();
    if (!root)
        return;
    switch (_step) {
        case Step::WaitMenu:
            // _retryAt starts at the clock's epoch, so the first press is not held back; only a
            // failed join moves it ahead.
            if (std::chrono::steady_clock::now() < _retryAt)
                return;
            if (GameApplication::SceneSettled(engine, "MainScene") && PressPlay(engine, *root))
                _step = Step::WaitMatch;
            return;
        case Step::WaitMatch:
            if (GameApplication::SceneSettled(engine, "Game")) {
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - _pressedAt)
                        .count();
                char text[32];
                std::snprintf(text, sizeof text, "%.2f", seconds);
                Platform::Log::Info(std::string("AutoPlay: in the match ") + text +
                                    " s after pressing Play");
                _step = Step::InMatch;
            } else if (_asBot && GameApplication::SceneSettled(engine, "MainScene")) {
                _step = Step::WaitMenu;  // the connection failed and OK led back
                // The cast is needed because a duration in double seconds does not convert
                // implicitly to the clock's integer ticks.
                _retryAt = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(RetrySeconds));
            }
            return;
        case Step::InMatch:
            // After a finished match a bot may press again at once, since _retryAt is left as it
            // was and already lies in the past.
            if (GameApplication::SceneSettled(engine, "MainScene"))
                _step = _asBot ? Step::WaitMenu : Step::Done;
            return;
        case Step::Done:
            return;
    }
}
