#pragma once

#include <memory>
#include <string>

#include "base/Subscription.h"
#include "game/player/configs/ShopItem.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Text;
}
namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}

namespace CoreEngine::Scripts::Modules::Purchase {
class PurchaseService;
}

namespace CoreEngine::Scripts::Modules::Shop {

/// On a shop item's button: its labels show what the item gives, its price and its bonus, and
/// a tap buys it. Needs the Button and the ShopItemButtonController on its own object.
class ShopItemViewController final : public Platform::Component {
public:
    // Set where the template is built.
    Platform::Ref<Platform::Text> Value;     ///< the amount granted, "12,000"
    Platform::Ref<Platform::Text> Currency;  ///< the currency granted, "Coins"
    Platform::Ref<Platform::Text> Prize;     ///< the price, "1.99" for real money or "50"
    Platform::Ref<Platform::Text> Bonus;     ///< "20% bonus"

    /// _vocabulary; the purchase service when bound (a real-money card without a store says so)
    void Inject(Platform::DiContainer& container) override;
    void Construct() override;

    /// Fills the labels from the item.
    void OnInit(const ShopItem& item);

    /// The price as the button shows it: real money ("RM", in hundredths) as money in its
    /// shortest form, any other currency as a whole number.
    static std::string PriceText(const ShopItem& item);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    void ShowStoreUnavailable();

    std::shared_ptr<Vocabulary::Vocabulary> _vocabulary;
    std::shared_ptr<Purchase::PurchaseService> _purchaseService;  // may be absent
    Platform::Subscription _onInit;
    Platform::Subscription _onClick;
};

}  // namespace CoreEngine::Scripts::Modules::Shop
