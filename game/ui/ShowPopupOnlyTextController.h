#pragma once

#include <memory>
#include <string>

#include "base/Subscription.h"
#include "platform/core/Component.h"

namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::HelperControllers {

/// On a button: a click opens a dimmed text popup with the vocabulary texts of TitleIds and
/// TextIds, whose OK closes the top window.
class ShowPopupOnlyTextController final : public Platform::Component {
public:
    // Set in the scene or template.
    std::string TitleIds;
    std::string TextIds;

    void Inject(Platform::DiContainer& container) override;  // _windowManager, _popupFactory,
                                                             // _vocabulary
    void Construct() override;
    /// What a click does.
    void OnClick();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Modules::Vocabulary::Vocabulary> _vocabulary;
    Platform::Subscription _onClick;
};

}  // namespace CoreEngine::Scripts::HelperControllers
