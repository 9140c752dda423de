#pragma once

#include <memory>

#include "game/app/loading/ILoadAction.h"
#include "game/app/loading/actions/ActionLife.h"

namespace Platform {
class Engine;
}
namespace CoreEngine::Scripts::Configs {
class DataHolder;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::InitApplication {

/// Stops the start-up for good when the configuration of this version says it must be
/// updated: a popup whose button opens the store page, again at every press.
class CheckForceUpdate final : public Modules::LoadingScene::ILoadAction {
public:
    void Inject(Platform::DiContainer& container) override;
    Platform::Routine Action() override;

private:
    void ShowErrorPopup();
    void OpenAppShop();

    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Configs::DataHolder> _dataHolder;
    std::shared_ptr<Platform::Engine> _engine;
    ActionLife _life;
};

}  // namespace CoreEngine::Scripts::InitApplication
