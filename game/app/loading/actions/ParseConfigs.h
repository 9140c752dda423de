#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/app/loading/ILoadAction.h"
#include "game/app/loading/actions/ActionLife.h"

namespace CoreEngine::Scripts::Modules::Cloud {
class ITitleCloudStorage;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::InitApplication {

/// Downloads this version's configuration document and binds it in the root container as the
/// DataHolder, replacing an earlier one. A failure opens a popup whose button downloads again.
class ParseConfigs final : public Modules::LoadingScene::ILoadAction {
public:
    void Inject(Platform::DiContainer& container) override;
    Platform::Routine Action() override;

private:
    void DownloadConfigs();
    void OnSuccessed(const std::map<std::string, std::string>& configs);
    void ShowErrorPopup();
    void TryAgain();

    Platform::DiContainer* _root = nullptr;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Modules::Cloud::ITitleCloudStorage> _titleCloudStorage;
    ActionLife _life;
};

}  // namespace CoreEngine::Scripts::InitApplication
