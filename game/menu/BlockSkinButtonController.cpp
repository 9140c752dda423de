#include "game/menu/BlockSkinButtonController.h"

#include <string>

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/menu/ChooseSkinController.h"
#include "game/player/CurrencyModel.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::MainMenu {

void BlockSkinButtonController::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
    _playerGamestate = container.Resolve<Modules::BasePlayerGamestate::PlayerGamestate>();
    _windowManager = container.Resolve<Popups::WindowManager>();
    _staticDataHolder = container.Resolve<Configs::StaticDataHolder>();
    _popupFactory = container.Resolve<Popups::PopupFactory>();
    _playerConfig = _staticDataHolder->GetConfig<Configs::PlayerConfig>();
    _currencyModel = container.Resolve<Models::CurrencyModel>();
}

void BlockSkinButtonController::Construct() {
    _button = GetComponent<Platform::Button>();
    if (_button)
        _onClick = _button->OnClick.Add([this] { OnClick(); });
    if (Cost)
        _costStartColor = Cost->Color;
    _onGold = _currencyModel->Gold.OnValueChange([this] { Refresh(); });
    // The carousel may have shown its skin before this was injected.
    Refresh();
}

void BlockSkinButtonController::Refresh() {
    if (!ChooseSkinController || !_playerConfig || !Cost)
        return;
    const int k = ChooseSkinController->Actual;
    if (k < 0 || k >= static_cast<int>(_playerConfig->Skins.size()))
        return;
    const int price = _playerConfig->Skins[static_cast<std::size_t>(k)].Price;
    Cost->Value = std::to_string(price);
    // Still pressable when short: the press asks for the missing gold and offers the shop.
    Cost->Color = _currencyModel->Gold.Value() < price ? NeedMoreMoneyColor : _costStartColor;
}

void BlockSkinButtonController::OnClick() {
    if (!ChooseSkinController || !_playerConfig)
        return;
    const int k = ChooseSkinController->Actual;
    if (k < 0 || k >= static_cast<int>(_playerConfig->Skins.size()))
        return;
    const int price = _playerConfig->Skins[static_cast<std::size_t>(k)].Price;
    Platform::Log::Info("BlockSkinButtonController: buying skin " + std::to_string(k) + " for " +
                        std::to_string(price) + " gold");
    Platform::GameObject& waiting = _popupFactory->GetWaiting();
    _windowManager->Show(waiting, true);
    // The gold is gone once this runs, so the skin is unlocked and saved even when the menu
    // has closed meanwhile; only the carousel's update needs the menu.
    Platform::Ref<Views::MainMenu::ChooseSkinController> carousel = ChooseSkinController;
    Platform::Ref<Platform::GameObject> waitingRef = waiting;
    auto onComplete = [state = _playerGamestate, bus = _signalBus, windows = _windowManager,
                       config = _playerConfig, carousel, waitingRef, k] {
        // A save from before this skin existed: fill in what a new player would have.
        while (static_cast<int>(state->SkinBlock.size()) <= k)
            state->SkinBlock.push_back(config->Skins[state->SkinBlock.size()].Price > 0);
        state->SkinBlock[static_cast<std::size_t>(k)] = false;
        bus->Fire(Signals::CloudSignal::SendPlayerGamestateSignal(true));
        if (carousel)
            carousel->UpdateSkin();
        if (waitingRef)
            windows->HideTop();
    };
    _signalBus->Fire(Signals::CloudSignal::MakeGoldPaymentsSignal(price, std::move(onComplete)));
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
