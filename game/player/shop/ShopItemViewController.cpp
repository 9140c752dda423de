/*
 * Fills a shop item's labels and wires its button to the purchase. Inject takes the vocabulary
 * and, if one is bound, the purchase service; Construct then hooks the ShopItemButtonController on
 * the same object, whose OnInit callback brings the item here, while a tap goes straight to its
 * Buy. OnInit writes the texts and, for a real-money item whose store failed to start, swaps the
 * price for a notice and disables the button.
 */
#include "game/player/shop/ShopItemViewController.h"

#include "base/Log.h"
#include "game/player/CurrencyHelpers.h"
#include "game/player/purchase/PurchaseService.h"
#include "game/player/shop/ShopItemButtonController.h"
#include "game/player/shop/ShopPriceCurrencyController.h"
#include "game/ui/Vocabulary.h"
#include "game/util/NumberFormat.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Modules::Shop {

using Currency::CurrencyHelpers;
using Utils::NumberFormat;

void ShopItemViewController::Inject(Platform::DiContainer& container) {
    _vocabulary = container.Resolve<Vocabulary::Vocabulary>();
    _purchaseService = container.TryResolve<Purchase::PurchaseService>();
}

void ShopItemViewController::Construct() {
    auto* controller = GetComponent<ShopItemButtonController>();
    auto* button = GetComponent<Platform::Button>();
    if (!controller || !button) {
        Platform::Log::Error("ShopItemViewController: " + GetGameObject().Name() +
                             " needs a Button and a ShopItemButtonController");
        // With either one missing nothing is subscribed, so no item reaches the labels and a tap
        // does nothing here.
        return;
    }
    _onInit = controller->OnInit.Add([this](const ShopItem& item) { OnInit(item); });
    // The click handler holds a Ref instead of this and tests it first, so a tap after the
    // controller is gone does nothing.
    Platform::Ref<ShopItemButtonController> buyer(controller);
    _onClick = button->OnClick.Add([buyer] {
        if (buyer)
            buyer->Buy();
    });
}

void ShopItemViewController::ShowStoreUnavailable() {
    // A price would promise a purchase that fails at once: say why instead, across the bar.
    if (auto* paidIn = GetComponent<ShopPriceCurrencyController>(); paidIn && paidIn->Symbol)
        paidIn->Symbol->GetGameObject().SetActive(false);
    if (Platform::Text* prize = Prize.Get()) {
        prize->Value = _vocabulary->Get("IDS_STORE_UNAVAILABLE");
        prize->FontSize = 20.f;
        prize->Alignment = Platform::TextAnchor::MiddleCenter;
        if (auto* rect = dynamic_cast<Platform::RectTransform*>(&prize->GetTransform()))
            rect->Place({0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {}, {});
    }
    if (auto* button = GetComponent<Platform::Button>())
        button->Interactable = false;
}

std::string ShopItemViewController::PriceText(const ShopItem& item) {
    // A real-money price of 199 is divided by 100 and shown as 1.99; a price of 50 coins stays 50.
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
    // Has to follow the price, because the notice overwrites the same label. With no purchase
    // service bound the price stays, and items sold for game currency keep a working button even
    // if the store failed.
    if (item.mainCurrency == CurrencyHelpers::RealMoney && _purchaseService &&
        _purchaseService->InitializationFailed())
        ShowStoreUnavailable();
    if (Bonus)
        Bonus->Value = std::to_string(item.bonus) + "% " + _vocabulary->Get("IDS_BONUS");
}

}  // namespace CoreEngine::Scripts::Modules::Shop
