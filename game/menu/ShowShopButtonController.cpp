#include "game/menu/ShowShopButtonController.h"

#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Button.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

void ShowShopButtonController::Inject(Platform::DiContainer& container) {
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
}

void ShowShopButtonController::Construct() {
    if (auto* button = GetComponent<Platform::Button>())
        _onClick = button->OnClick.Add([this] { OnClick(); });
}

void ShowShopButtonController::OnClick() {
    _windowManager->HideTop();
    _windowManager->Show(_popupFactory->GetShop(), false);
}

}  // namespace CoreEngine::Scripts::Modules::MainMenu
