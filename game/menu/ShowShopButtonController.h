#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Subscription.h"

namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Modules::MainMenu {

/// On a menu button: a click closes the top window, if any, and opens the shop in its place.
class ShowShopButtonController final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;  // _popupFactory, _windowManager
    void Construct() override;

    void OnClick();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    Platform::Subscription _onClick;
};

}  // namespace CoreEngine::Scripts::Modules::MainMenu
