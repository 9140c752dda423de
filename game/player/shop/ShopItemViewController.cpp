#include "game/player/shop/ShopItemViewController.h"

#include "game/player/CurrencyHelpers.h"
#include "game/player/shop/ShopItemButtonController.h"
#include "game/ui/Vocabulary.h"
#include "game/util/NumberFormat.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Modules::Shop {

using Currency::CurrencyHelpers;
using Utils::NumberFormat;

void ShopItemViewController::Inject(Platform::DiContainer& container) {
    _vocabulary = container.Resolve<Vocabulary::Vocabulary>();
}

void ShopItemViewController::Construct() {
    auto* controller = GetComponent<ShopItemButtonController>();
    auto* button = GetComponent<Platform::Button>();
    if (!controller || !button) {
        Platform::Log::Error("ShopItemViewController: " + GetGameObject().Name() +
                             " needs a Button and a ShopItemButtonController");
        return;
    }
    _onInit = controller->OnInit.Add([this](const ShopItem& item) { OnInit(item); });
    Platform::Ref<ShopItemButtonController> buyer(controller);
    _onClick = button->OnClick.Add([buyer] {
        if (buyer)
            buyer->Buy();
    });
}

std::string ShopItemViewController::PriceText(const ShopItem& item) {
    if (item.mainCurrency == CurrencyHelpers::RealMoney)
        return NumberFormat::General(static_cast<float>(item.mainPrize) / 100.f);
    return std::to_string(item.mainPrize);
}

void ShopItemViewController::OnInit(const ShopItem& item) {
    if (Value)
        Value->Value = NumberFormat::Grouped(item.valueAdd);
    if (Currency)
        Currency->Value = CurrencyHelpers::CurrencyIdToName(item.addCurrency);
    if (Prize)
        Prize->Value = PriceText(item);
    if (Bonus)
        Bonus->Value = std::to_string(item.bonus) + "% " + _vocabulary->Get("IDS_BONUS");
}

}  // namespace CoreEngine::Scripts::Modules::Shop
