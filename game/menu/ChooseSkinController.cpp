/*
 * Steps through the configured skins and applies the one on show. Construct and the arrows set
 * Actual and then call UpdateSkin, which picks by lock state between writing the player state and
 * offering the buy button. That button reads Actual for its price and calls UpdateSkin again once
 * a purchase has unlocked the skin.
 */
#include "game/menu/ChooseSkinController.h"

#include <string>

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/menu/BlockSkinButtonController.h"
#include "game/menu/SkinStarController.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/util/LineBreaks.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::MainMenu {

void ChooseSkinController::Inject(Platform::DiContainer& container) {
    _playerGamestate = container.Resolve<Modules::BasePlayerGamestate::PlayerGamestate>();
    _staticDataHolder = container.Resolve<Configs::StaticDataHolder>();
    _signalBus = container.Resolve<Platform::SignalBus>();
}

void ChooseSkinController::Construct() {
    if (_left)
        _onLeft = _left->OnClick.Add([this] { OnLeft(); });
    if (_right)
        _onRight = _right->OnClick.Add([this] { OnRight(); });
    _playerConfig = _staticDataHolder->GetConfig<Configs::PlayerConfig>();
    Actual = _playerGamestate->Skin.Value();
    // The saved number is checked against the configuration: a saved 7 with five skins falls back
    // to 0. With no skins Actual is also 0, and UpdateSkin stops at its own range check.
    if (Actual < 0 || Actual >= SkinCount()) {
        Platform::Log::Error("ChooseSkinController: skin " + std::to_string(Actual) +
                             " does not exist; showing skin 0");
        Actual = 0;
    }
    UpdateSkin();
}

int ChooseSkinController::SkinCount() const {
    return _playerConfig ? static_cast<int>(_playerConfig->Skins.size()) : 0;
}

// The index must be an existing skin number. With three saved flags, skin 4 is judged by its
// price: 500 means locked, 0 means owned.
bool ChooseSkinController::IsLocked(int index) const {
    const std::vector<bool>& block = _playerGamestate->SkinBlock;
    if (index >= 0 && index < static_cast<int>(block.size()))
        return block[static_cast<std::size_t>(index)];
    // A save from before this skin existed: locked exactly when a new player's would be.
    return _playerConfig->Skins[static_cast<std::size_t>(index)].Price > 0;
}

void ChooseSkinController::OnLeft() {
    if (SkinCount() == 0)
        return;
    // Wraps around: with five skins, left of 0 is 4.
    Actual = Actual - 1 < 0 ? SkinCount() - 1 : Actual - 1;
    UpdateSkin();
}

void ChooseSkinController::OnRight() {
    if (SkinCount() == 0)
        return;
    // The count check above also keeps this remainder from dividing by zero. With five skins, 4
    // goes to (4 + 1) % 5 = 0.
    Actual = (Actual + 1) % SkinCount();
    UpdateSkin();
}

void ChooseSkinController::UpdateSkin() {
    if (Actual < 0 || Actual >= SkinCount())
        return;
    const Configs::PlayerSkin& skin = _playerConfig->Skins[static_cast<std::size_t>(Actual)];
    const bool locked = IsLocked(Actual);
    if (OwnedView)
        OwnedView->SetActive(!locked);
    if (locked) {
        if (BuyButton) {
            BuyButton->GetGameObject().SetActive(true);
            // Needed on each step, because the button takes its price from Actual, which has just
            // moved.
            BuyButton->Refresh();
        }
    } else {
        if (BuyButton)
            BuyButton->GetGameObject().SetActive(false);
        // Reached on every call for an owned skin, so construction and a finished purchase select
        // and save it as the arrows do.
        _playerGamestate->Skin.SetValue(Actual);
        _signalBus->Fire(Signals::CloudSignal::SendPlayerGamestateSignal(false));
    }
    if (_skinView) {
        _skinView->Sprite = Platform::Sprite{skin.Image};
        _skinView->Color = {skin.Color.R, skin.Color.G, skin.Color.B, skin.Color.A};
    }
    if (_title)
        _title->Value = skin.Title;
    if (_description)
        _description->Value = Utils::ReplaceLineBreaks(skin.Description);
    if (_skinStarController) {
        _skinStarController->SetLine0(skin.StarLine0);
        _skinStarController->SetLine1(skin.StarLine1);
        _skinStarController->SetLine2(skin.StarLine2);
    }
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
