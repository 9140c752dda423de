#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/di/Live.h"

namespace Platform {
class SignalBus;
}
namespace CoreEngine::Scripts::Models {
class SendPlayerGamestateModel;
}
namespace CoreEngine::Scripts::Modules::Cloud {
class IUserCloudStorage;
}

namespace CoreEngine::Scripts::HelperControllers {

/// Follows the application's focus: losing it pushes a pending save out at once; gaining it
/// while the backend client is not logged in starts the reconnection. Focus changes count only
/// once start-up has ended (the first CoreSignal::EndLoadingSignal): before that the first
/// login has not happened yet, and start-up deals with its own failures. The root container
/// makes it once, on an object of its own that survives scene loads.
class ApplicationFocusController final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;  // save model, signal bus, storage
    void Construct() override;
    void OnApplicationFocus(bool hasFocus) override;

    /// Whether start-up has ended, so that focus gains are judged.
    bool StartedUp() const { return _startedUp; }

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Models::SendPlayerGamestateModel> _sendPlayerGamestateModel;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    // Resolved when a focus gain is judged, after start-up: at creation the backend's client
    // may not be set up yet.
    Platform::Live<Modules::Cloud::IUserCloudStorage> _userCloudStorage;
    Platform::Subscription _onEndLoading;
    bool _startedUp = false;
};

}  // namespace CoreEngine::Scripts::HelperControllers
