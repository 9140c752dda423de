#include "apps/bumper/AutoPlay.h"

#include <cstdio>

#include "game/app/GameApplication.h"
#include "game/menu/PlayButtonController.h"
#include "game/ui/WindowManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Button.h"

AutoPlay::AutoPlay(std::weak_ptr<Platform::DiContainer> root) : _root(std::move(root)) {}

void AutoPlay::AfterUpdate(Platform::Engine& engine) {
    using CoreEngine::Scripts::Context::Bindings::GameApplication;
    if (_pressed) {
        if (!_arrived && GameApplication::SceneSettled(engine, "Game")) {
            _arrived = true;
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - _pressedAt)
                    .count();
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", seconds);
            Platform::Log::Info(std::string("AutoPlay: in the match ") + text +
                                " s after pressing Play");
        }
        return;
    }
    auto root = _root.lock();
    if (!root || !GameApplication::SceneSettled(engine, "MainScene"))
        return;
    auto windows = root->TryResolve<CoreEngine::Scripts::Views::Popups::WindowManager>();
    if (windows && windows->Count() > 0)
        return;  // a player cannot press through a popup either
    auto* play =
        engine.FindObjectOfType<CoreEngine::Scripts::Modules::MainMenu::PlayButtonController>();
    auto* button = play ? play->GetGameObject().GetComponent<Platform::Button>() : nullptr;
    if (!button)
        return;
    _pressed = true;
    _pressedAt = std::chrono::steady_clock::now();
    Platform::Log::Info("AutoPlay: pressing Play");
    button->Press();
}
