#pragma once

#include <memory>
#include <string>

#include "base/Result.h"
#include "game/app/loading/ILoadAction.h"
#include "game/app/loading/actions/ActionLife.h"

namespace Platform {
class SignalBus;
}
namespace CoreEngine::Scripts::Modules::Cloud {
class IUserCloudStorage;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::InitApplication {

/// Obtains the player's game state and binds it in the root container: the device's local
/// copy when a save of it has not reached the backend (then uploaded at once), otherwise the
/// backend's document, or a new player when the backend has none. Asks for the balances at
/// once. A failure opens a popup whose button downloads again.
class ParsePlayerGamestate final : public Modules::LoadingScene::ILoadAction {
public:
    void Inject(Platform::DiContainer& container) override;
    Platform::Routine Action() override;

private:
    void LoadLocalAndSend();
    void DownloadPlayerGamestate();
    void OnSuccessed(const std::string& text);
    Platform::Result<void> ParseAndBind(const std::string& text);
    void NewPlayer();
    void ShowErrorPopup();
    void TryAgain();

    Platform::DiContainer* _root = nullptr;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Modules::Cloud::IUserCloudStorage> _userCloudStorage;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    ActionLife _life;
};

}  // namespace CoreEngine::Scripts::InitApplication
