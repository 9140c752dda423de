#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace Game::Scripts {

class BackToMenu;

/// In a match, Escape, a controller's back or a phone's back key asks whether to leave the
/// race; yes does what the back button does.
class LeaveRaceController final : public Platform::Component {
public:
    Platform::Ref<BackToMenu> Back;  // the scene's back button

    void Inject(Platform::DiContainer& container) override;  // popups, windows, vocabulary
    void Start() override;
    void OnDestroy() override { _onBack.Reset(); }

    void AskToLeave();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<CoreEngine::Scripts::Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<CoreEngine::Scripts::Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<CoreEngine::Scripts::Modules::Vocabulary::Vocabulary> _vocabulary;
    Platform::Subscription _onBack;
    bool _asking = false;
};

}  // namespace Game::Scripts
