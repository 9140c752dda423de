#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"

namespace CoreEngine::Scripts::Views::Popups {
class WindowManager;
}

namespace CoreEngine::Scripts::HelperControllers {

/// On a button: a click closes the top window, whichever window the button sits in.
class ButtonClickCloseTopWindow final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;  // _windowManager
    void Construct() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    Platform::Subscription _onClick;
};

}  // namespace CoreEngine::Scripts::HelperControllers
