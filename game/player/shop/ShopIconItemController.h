#pragma once

#include "base/Subscription.h"
#include "game/player/configs/ShopItem.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Sprite.h"

namespace Platform {
class Image;
}

namespace CoreEngine::Scripts::Modules::Shop {

/// On a shop item's button: shows the pack's own picture, chosen by its Sku ("coins_pack_0"
/// to "coins_pack_2", "gold_pack_0" to "gold_pack_2"); any other Sku keeps the template's.
/// Needs the ShopItemButtonController on its own object.
class ShopIconItemController final : public Platform::Component {
public:
    // Set where the template is built.
    Platform::Ref<Platform::Image> Image;
    Platform::Sprite Main0, Main1, Main2;
    Platform::Sprite Second0, Second1, Second2;

    void Construct() override;
    void OnInit(const ShopItem& item);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Subscription _onInit;
};

}  // namespace CoreEngine::Scripts::Modules::Shop
