#pragma once

#include <string>

#include "base/Subscription.h"
#include "game/player/configs/ShopItem.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Sprite.h"

namespace Platform {
class Image;
class Text;
}  // namespace Platform

namespace CoreEngine::Scripts::Modules::Shop {

/// On a shop item's button, beside its price: what the price is paid in. A coin or a gold
/// picture for the virtual currencies, the money sign for real money, nothing for any other
/// code. Needs the ShopItemButtonController on its own object.
class ShopPriceCurrencyController final : public Platform::Component {
public:
    // Set where the template is built.
    Platform::Ref<Platform::Image> Icon;
    Platform::Ref<Platform::Text> Symbol;
    Platform::Sprite Coins;
    Platform::Sprite Gold;
    std::string MoneySymbol = "$";

    void Construct() override;
    void OnInit(const ShopItem& item);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Subscription _onInit;
};

}  // namespace CoreEngine::Scripts::Modules::Shop
