/*
 * Claims the back action in Start and answers it with a yes/no popup. _asking admits one question
 * at a time: AskToLeave sets it and the no callback clears it. Inject must run first, as
 * AskToLeave uses all three services.
 */
#include "game/gameplay/LeaveRaceController.h"

#include "game/gameplay/BackToMenu.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/UiSystem.h"

namespace Game::Scripts {

void LeaveRaceController::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<CoreEngine::Scripts::Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<CoreEngine::Scripts::Views::Popups::PopupFactory>();
    _vocabulary = container.Resolve<CoreEngine::Scripts::Modules::Vocabulary::Vocabulary>();
}

void LeaveRaceController::Start() {
    if (Platform::UiSystem* ui = Platform::UiSystem::Of(GetEngine()))
        _onBack = ui->Navigation().ClaimBack([this] {
            AskToLeave();
            // Also true when the question is already open and AskToLeave returned early.
            return true;
        });
}

void LeaveRaceController::AskToLeave() {
    if (_asking)
        return;
    _asking = true;
    // The callbacks can run after this component or the window manager is gone, so they hold a Ref
    // and a weak_ptr and test them first.
    Platform::Ref<LeaveRaceController> self(this);
    std::weak_ptr<CoreEngine::Scripts::Views::Popups::WindowManager> windows = _windowManager;
    Platform::GameObject& popup = _popupFactory->YesNo(
        _vocabulary->Get("IDS_LEAVE_RACE_TITLE"), _vocabulary->Get("IDS_LEAVE_RACE_TEXT"),
        [self] {
            // The back button closes this popup, the top window, itself.
            if (self && self->Back)
                self->Back->OnClick();
        },
        [self, windows] {
            if (auto manager = windows.lock())
                manager->HideTop();
            if (self)
                self->_asking = false;
        });
    _windowManager->Show(popup, false);
}

}  // namespace Game::Scripts
