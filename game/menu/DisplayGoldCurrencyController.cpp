/*
 * Mirrors the gold balance of the shared CurrencyModel into a text, hooking up in Start, so Inject
 * must have resolved the model by then.
 */
#include "game/menu/DisplayGoldCurrencyController.h"

#include <string>

#include "game/player/CurrencyModel.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::MainMenu {

void DisplayGoldCurrencyController::Inject(Platform::DiContainer& container) {
    _currencyModel = container.Resolve<Models::CurrencyModel>();
}

void DisplayGoldCurrencyController::Start() {
    _onGold = _currencyModel->Gold.OnValueChange([this] { UpdateView(); });
    UpdateView();
}

void DisplayGoldCurrencyController::UpdateView() {
    // An unset text is skipped; the next change tries again.
    if (Gold)
        Gold->Value = std::to_string(_currencyModel->Gold.Value());
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
