#pragma once

#include <memory>
#include <vector>

#include "game/app/loading/ILoadAction.h"
#include "game/app/loading/actions/ActionLife.h"
#include "game/player/configs/ShopItem.h"

namespace CoreEngine::Scripts::Configs {
class DataHolder;
}
namespace CoreEngine::Scripts::Modules::Cloud {
class ITitleCloudStorage;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::InitApplication {

/// Downloads the shop items of the catalogue and stores them in the configuration's
/// PurchaseList. A failure opens a popup whose button downloads again.
class ParseShopItems final : public Modules::LoadingScene::ILoadAction {
public:
    void Inject(Platform::DiContainer& container) override;
    Platform::Routine Action() override;

private:
    void DownloadShopItems();
    void OnSuccessed(const std::vector<Modules::Shop::ShopItem>& items);
    void ShowErrorPopup();
    void TryAgain();

    std::shared_ptr<Configs::DataHolder> _dataHolder;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Modules::Cloud::ITitleCloudStorage> _titleCloudStorage;
    ActionLife _life;
};

}  // namespace CoreEngine::Scripts::InitApplication
