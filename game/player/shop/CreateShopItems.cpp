/*
 * Fills the shop with buttons made from the configured purchase list. Inject fetches the
 * configuration and the root container, Construct looks up the list, and CreateItems instantiates
 * a template per item and hands the item to the button's controller. Inject has to come first, as
 * CreateItems dereferences _container.
 */
#include "game/player/shop/CreateShopItems.h"

#include "base/Log.h"
#include "game/player/CurrencyHelpers.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/PurchaseList.h"
#include "game/player/shop/ShopItemButtonController.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Modules::Shop {

void CreateShopItems::Inject(Platform::DiContainer& container) {
    // A menu opened straight from --scene has no configuration yet: its shop stays empty.
    _dataHolder = container.TryResolve<Configs::DataHolder>();
    // Kept as a plain pointer, so the root container must outlive this component.
    _container = &container.Root();
}

void CreateShopItems::Construct() {
    // A missing DataHolder and a missing PurchaseList end alike, with one error line and no
    // buttons.
    auto list = _dataHolder ? _dataHolder->GetConfig<Configs::PurchaseList>() : nullptr;
    if (!list) {
        Platform::Log::Error(
            "CreateShopItems: the configuration has no PurchaseList; the shop is "
            "empty");
        return;
    }
    CreateItems(list->Items);
}

void CreateShopItems::CreateItems(const std::vector<ShopItem>& list) {
    Platform::Transform* parent = Parent ? Parent.Get() : &GetTransform();
    for (const ShopItem& item : list) {
        const bool coins = item.addCurrency == Currency::CurrencyHelpers::Coins;
        const Platform::TemplateBuilder& prefab = coins ? PrefabMain : PrefabSecond;
        // An unset template skips only the items that need it: without PrefabSecond the coin packs
        // still appear.
        if (!prefab) {
            Platform::Log::Error("CreateShopItems: no template for " + item.Sku);
            continue;
        }
        Platform::GameObject& button = _container->Instantiate(prefab, item.Sku, parent);
        // Init works on either side of the button's Start, as the controller announces the item to
        // its views in both cases.
        if (auto* controller = button.GetComponent<ShopItemButtonController>())
            controller->Init(item);
        else
            Platform::Log::Error("CreateShopItems: the button of " + item.Sku +
                                 " has no ShopItemButtonController");
    }
}

}  // namespace CoreEngine::Scripts::Modules::Shop
