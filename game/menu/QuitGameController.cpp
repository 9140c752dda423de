/*
 * Claims the menu's back action, asks whether to quit and, on Yes, saves before leaving. The path
 * is AskToQuit, SaveAndQuit, then a routine that polls the save model's flag each frame.
 * _quitting, once set, is never cleared and blocks both a new question and a second Yes.
 */
#include "game/menu/QuitGameController.h"

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/SendPlayerGamestateModel.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/UiSystem.h"

namespace CoreEngine::Scripts::Views::MainMenu {

void QuitGameController::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<Popups::WindowManager>();
    _popupFactory = container.Resolve<Popups::PopupFactory>();
    _vocabulary = container.Resolve<Modules::Vocabulary::Vocabulary>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    _hasPlayer = container.HasBinding<Modules::BasePlayerGamestate::PlayerGamestate>();
    // The save model may be absent; SaveAndQuit then quits without waiting.
    if (container.HasBinding<Models::SendPlayerGamestateModel>())
        _sendPlayerGamestateModel = container.Resolve<Models::SendPlayerGamestateModel>();
}

void QuitGameController::Start() {
    if (Platform::UiSystem* ui = Platform::UiSystem::Of(GetEngine()))
        _onBack = ui->Navigation().ClaimBack([this] {
            AskToQuit();
            // Reports the back action as handled.
            return true;
        });
}

void QuitGameController::AskToQuit() {
    if (_quitting)
        return;
    // The popup's callbacks hold no owning pointer, so they neither keep the window manager alive
    // nor call into a controller that is gone.
    std::weak_ptr<Popups::WindowManager> windows = _windowManager;
    Platform::Ref<QuitGameController> self(this);
    Platform::GameObject& popup = _popupFactory->YesNo(
        _vocabulary->Get("IDS_QUIT_TITLE"), _vocabulary->Get("IDS_QUIT_TEXT"),
        [self] {
            if (self)
                self->SaveAndQuit();
        },
        [windows] {
            if (auto manager = windows.lock())
                manager->HideTop();
        });
    _windowManager->Show(popup, false);
}

void QuitGameController::SaveAndQuit() {
    if (_quitting)
        return;
    _quitting = true;
    // Closes the question before the waiting window is shown.
    _windowManager->HideTop();
    Platform::Log::Info("QuitGameController: quitting");
    if (!_hasPlayer || !_sendPlayerGamestateModel) {
        GetEngine().App().Quit(0);
        return;
    }
    // Must come before the routine: the loop ends as soon as the flag is down, so the request has
    // to raise it first.
    _signalBus->Fire(Signals::CloudSignal::SendPlayerGamestateSignal(true));
    _windowManager->Show(_popupFactory->GetWaiting(), false);
    StartRoutine(WaitForSaveThenQuit());
}

Platform::Routine QuitGameController::WaitForSaveThenQuit() {
    float waited = 0.f;
    // Counts unscaled time, so a slowed or stopped game clock cannot stretch the wait. At 60
    // frames a second it gives up after about 300 frames.
    while (_sendPlayerGamestateModel->ShouldSendPlayerGamestate && waited < SaveWait) {
        co_await Platform::NextFrame{};
        waited += GetEngine().GetTime().UnscaledDeltaTime;
    }
    // Still raised means the time ran out; the game quits regardless.
    if (_sendPlayerGamestateModel->ShouldSendPlayerGamestate)
        Platform::Log::Warning(
            "QuitGameController: the save has not reached the backend; the device's copy is "
            "uploaded at the next start");
    GetEngine().App().Quit(0);
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
