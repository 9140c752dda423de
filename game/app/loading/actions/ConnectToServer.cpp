/*
 * Starts a login and leaves its outcome to callbacks: success marks the action done, failure shows
 * a popup whose button starts another login. The routine itself ends after one frame, so the queue
 * waits on SetDone and not on the routine.
 */
#include "game/app/loading/actions/ConnectToServer.h"

#include "game/cloud/IUserCloudStorage.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::InitApplication {

void ConnectToServer::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _userCloudStorage = container.Resolve<Modules::Cloud::IUserCloudStorage>();
}

Platform::Routine ConnectToServer::Action() {
    TryLogin();
    co_await Platform::EndOfFrame{};
}

void ConnectToServer::TryLogin() {
    _userCloudStorage->Login(_life.Guard([this] { SetDone(); }),
                             _life.Guard([this] { ShowErrorPopup(); }));
}

void ConnectToServer::ShowErrorPopup() {
    _windowManager->Show(_popupFactory->GetOnlyText("Error", "Can't login to your account !",
                                                    _life.Guard([this] { TryAgain(); })),
                         false);
}

void ConnectToServer::TryAgain() {
    // Closes the popup of the failed attempt first, as another failure shows a new one.
    _windowManager->HideTop();
    TryLogin();
}

}  // namespace CoreEngine::Scripts::InitApplication
