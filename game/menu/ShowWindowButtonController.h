#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"

namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Modules::MainMenu {

/// What the menu's window buttons share: each finds the button on its own object, and its
/// click opens a window through the popup factory and the window stack.
class ShowWindowButtonController : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;  // _popupFactory, _windowManager
    void Construct() override;

    virtual void OnClick() = 0;

protected:
    bool RunsPerFrame() const override { return false; }

    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;

private:
    Platform::Subscription _onClick;
};

}  // namespace CoreEngine::Scripts::Modules::MainMenu
