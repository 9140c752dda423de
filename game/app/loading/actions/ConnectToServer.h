#pragma once

#include <memory>

#include "game/app/loading/ILoadAction.h"
#include "game/app/loading/actions/ActionLife.h"

namespace CoreEngine::Scripts::Modules::Cloud {
class IUserCloudStorage;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::InitApplication {

/// Logs the device in to the backend; done once the login succeeded. A failed login opens a
/// popup whose button tries again.
class ConnectToServer final : public Modules::LoadingScene::ILoadAction {
public:
    void Inject(Platform::DiContainer& container) override;
    Platform::Routine Action() override;

private:
    void TryLogin();
    void ShowErrorPopup();
    void TryAgain();

    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Modules::Cloud::IUserCloudStorage> _userCloudStorage;
    ActionLife _life;
};

}  // namespace CoreEngine::Scripts::InitApplication
