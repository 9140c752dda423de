#pragma once

#include <memory>
#include <vector>

#include "game/player/configs/ShopItem.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace Platform {
class Transform;
}
namespace CoreEngine::Scripts::Configs {
class DataHolder;
}

namespace CoreEngine::Scripts::Modules::Shop {

/// In the shop popup: once injected, one buy button per shop item of the configuration, in
/// list order, under Parent. A coin pack ("C0") takes PrefabMain, every other pack
/// PrefabSecond. The buttons live as long as the popup.
class CreateShopItems final : public Platform::Component {
public:
    // Set where the template is built.
    Platform::TemplateBuilder PrefabMain;
    Platform::TemplateBuilder PrefabSecond;
    Platform::Ref<Platform::Transform> Parent;

    void Inject(Platform::DiContainer& container) override;  // _dataHolder, the root container
    void Construct() override;

    /// Creates the buttons of `list`, each injected from the root container.
    void CreateItems(const std::vector<ShopItem>& list);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Configs::DataHolder> _dataHolder;
    Platform::DiContainer* _container = nullptr;  // the root: the shop may open in any scene
};

}  // namespace CoreEngine::Scripts::Modules::Shop
