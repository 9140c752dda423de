/*
 * Decides from the ConnectionConfig in the DataHolder whether loading may go on. If no update is
 * demanded the action is done at once; otherwise it shows a popup and SetDone is never called, so
 * the queue stays on this action.
 */
#include "game/app/loading/actions/CheckForceUpdate.h"

#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/DataHolder.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::InitApplication {

void CheckForceUpdate::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _dataHolder = container.Resolve<Configs::DataHolder>();
    _engine = container.Resolve<Platform::Engine>();
}

Platform::Routine CheckForceUpdate::Action() {
    // The queue injects each action just before it starts, so this holder is the one ParseConfigs
    // has bound earlier in the same run.
    auto connection = _dataHolder->GetConfig<Configs::ConnectionConfig>();
    // A configuration without a ConnectionConfig record counts as no update needed.
    if (connection && connection->ShouldUpdateToNewVersion)
        ShowErrorPopup();
    else
        SetDone();
    co_await Platform::EndOfFrame{};
}

void CheckForceUpdate::ShowErrorPopup() {
    _windowManager->Show(_popupFactory->GetOnlyText("Error", "You should update app !",
                                                    _life.Guard([this] { OpenAppShop(); })),
                         false);
}

void CheckForceUpdate::OpenAppShop() {
    // The popup stays: there is no way past this step but a newer version.
    _engine->App().OpenURL(std::string("market://details?id=") + Platform::Application::Identifier);
}

}  // namespace CoreEngine::Scripts::InitApplication
