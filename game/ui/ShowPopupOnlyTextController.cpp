/*
 * Turns a button click into a text popup. Inject has to run before Construct, which subscribes to
 * the button only when a window manager is there. A click then looks up both texts, has the
 * factory build the window and puts it on the stack.
 */
#include "game/ui/ShowPopupOnlyTextController.h"

#include "game/ui/PopupFactory.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Button.h"

namespace CoreEngine::Scripts::HelperControllers {

void ShowPopupOnlyTextController::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _vocabulary = container.Resolve<Modules::Vocabulary::Vocabulary>();
}

void ShowPopupOnlyTextController::Construct() {
    if (auto* button = GetComponent<Platform::Button>(); button && _windowManager)
        _onClick = button->OnClick.Add([this] { OnClick(); });
}

void ShowPopupOnlyTextController::OnClick() {
    const std::string title = _vocabulary->Get(TitleIds);
    const std::string body = _vocabulary->Get(TextIds);
    // The callback shares ownership of the manager and does not capture `this`, so it needs
    // nothing from this component.
    std::shared_ptr<Views::Popups::WindowManager> windows = _windowManager;
    Platform::GameObject& window =
        _popupFactory->GetOnlyText(title, body, [windows] { windows->HideTop(); });
    _windowManager->Show(window, false);
}

}  // namespace CoreEngine::Scripts::HelperControllers
