/*
 * Turns focus changes into cloud signals: a loss requests a pending save, a gain reports a lost
 * connection. Only the gain waits for the end of start-up; a loss depends on the pending flag
 * alone.
 */
#include "game/player/ApplicationFocusController.h"

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/app/signals/CoreSignal.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/player/SendPlayerGamestateModel.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::HelperControllers {

using Signals::CloudSignal;

void ApplicationFocusController::Inject(Platform::DiContainer& container) {
    _sendPlayerGamestateModel = container.Resolve<Models::SendPlayerGamestateModel>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    _userCloudStorage = Platform::Live<Modules::Cloud::IUserCloudStorage>(container);
}

void ApplicationFocusController::Construct() {
    // Without this signal _startedUp stays false, yet saving on focus loss still works.
    if (!_signalBus->IsDeclared<Signals::CoreSignal::EndLoadingSignal>()) {
        Platform::Log::Error(
            "ApplicationFocusController: EndLoadingSignal is not declared; focus gains will "
            "never start a reconnection");
        return;
    }
    _onEndLoading =
        _signalBus->Subscribe<Signals::CoreSignal::EndLoadingSignal>([this] { _startedUp = true; });
}

void ApplicationFocusController::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        // The flag is only read here, so every further focus loss asks again while it stays set.
        if (_sendPlayerGamestateModel->ShouldSendPlayerGamestate)
            _signalBus->Fire(CloudSignal::SendPlayerGamestateSignal(true));
        return;
    }
    // _startedUp is tested first, which keeps the storage from being resolved before start-up has
    // ended.
    if (_startedUp && !_userCloudStorage->IsConnected())
        _signalBus->Fire(CloudSignal::CloudCommunicationErrorSignal{});
}

}  // namespace CoreEngine::Scripts::HelperControllers
