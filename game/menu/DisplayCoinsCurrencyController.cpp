/*
 * Mirrors the coin balance of the shared CurrencyModel into a text: a change of the balance calls
 * UpdateView, which writes the current number.
 */
#include "game/menu/DisplayCoinsCurrencyController.h"

#include <string>

#include "game/player/CurrencyModel.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::MainMenu {

void DisplayCoinsCurrencyController::Inject(Platform::DiContainer& container) {
    _currencyModel = container.Resolve<Models::CurrencyModel>();
}

void DisplayCoinsCurrencyController::Construct() {
    _onCoins = _currencyModel->Coins.OnValueChange([this] { UpdateView(); });
    // The subscription reports changes, so the balance already there is written by hand once.
    UpdateView();
}

void DisplayCoinsCurrencyController::UpdateView() {
    if (Coins)
        Coins->Value = std::to_string(_currencyModel->Coins.Value());
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
