/*
 * Shows one attribute's name, icon, level and price, and passes a press on to the caller's action.
 * SetLevel and SetCost store the numbers that CheckMoneyCondition compares, so they have to be
 * called before it. Widgets are tested before use, so a row may lack some of them.
 */
#include "game/menu/AttributeViewController.h"

#include <string>

#include "base/Log.h"
#include "game/player/configs/AttributeData.h"
#include "game/player/configs/GameAttributesConfig.h"
#include "game/ui/Vocabulary.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::MainMenu {

void AttributeViewController::Inject(Platform::DiContainer& container) {
    _gameAttributesConfig = container.Resolve<Configs::GameAttributesConfig>();
    _vocabulary = container.Resolve<Modules::Vocabulary::Vocabulary>();
}

void AttributeViewController::Construct() {
    if (Cost)
        _costStartColor = Cost->Color;
}

void AttributeViewController::Init(const Configs::Data::AttributeData& data) {
    const Configs::Data::GameAttributeData* look = _gameAttributesConfig->GetData(data);
    // Without a presentation the raw type serves as the name and the icon stays as it was.
    if (!look) {
        Platform::Log::Error("AttributeViewController: no presentation for attribute '" +
                             data.Type + "'");
        if (Name)
            Name->Value = data.Type;
        return;
    }
    if (Icon)
        Icon->Sprite = Platform::Sprite{look->Icon};
    if (Name)
        Name->Value = _vocabulary->Get(look->NameIds);
}

void AttributeViewController::SetLevel(int level, int maxLevel) {
    _level = level;
    _maxLevel = maxLevel;
    if (NumberOf)
        NumberOf->Value = std::to_string(level);
    for (std::size_t i = 0; i < Pips.size(); ++i) {
        if (!Pips[i])
            continue;
        const int pip = static_cast<int>(i);
        // At level 3 of 5 with ten pips, pips 0 to 2 are lit, 3 and 4 are dim and the rest are
        // hidden.
        Pips[i]->GetGameObject().SetActive(pip < maxLevel);
        Pips[i]->Color = pip < level ? PipOn : PipOff;
    }
    if (MaxView)
        MaxView->SetActive(level >= maxLevel);
}

// Changes the number only; the price's colour waits for the next CheckMoneyCondition.
void AttributeViewController::SetCost(int cost) {
    _cost = cost;
    if (Cost)
        Cost->Value = std::to_string(cost);
}

void AttributeViewController::SetInteractable(bool value) {
    if (View)
        View->Interactable = value;
    if (CostView)
        CostView->SetActive(value);
}

void AttributeViewController::SetNeedMoreMoney() {
    // Still pressable: the press asks for the missing coins and offers the shop.
    if (View)
        View->Interactable = true;
    if (Cost)
        Cost->Color = NeedMoreMoneyColor;
}

void AttributeViewController::CheckMoneyCondition(std::int64_t money) {
    // At the top level there is nothing left to buy, so the button and the colour stay as they
    // were set before.
    if (_level >= _maxLevel)
        return;
    // Exactly the price is enough: with a cost of 100, 99 coins give the price NeedMoreMoneyColor
    // and 100 restore its start colour.
    if (money < _cost) {
        SetNeedMoreMoney();
        return;
    }
    if (View)
        View->Interactable = true;
    if (Cost)
        Cost->Color = _costStartColor;
}

void AttributeViewController::SetOnClick(std::function<void()> action) {
    // Dropped first, so that at most one action is attached; an empty action leaves none.
    _oldAction.Reset();
    if (View && action)
        _oldAction = View->OnClick.Add(std::move(action));
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
