#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace Platform {
class SignalBus;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups
namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}
namespace CoreEngine::Scripts::Models {
class SendPlayerGamestateModel;
}

namespace CoreEngine::Scripts::Views::MainMenu {

/// On the menu: the back action (Escape, a pad's B, the phone's back) with no window open asks
/// whether to quit. Yes saves the player at once and quits once the save has reached the
/// backend, or after SaveWait seconds of real time (the device's copy is written at once
/// either way, and the next start uploads it).
class QuitGameController final : public Platform::Component {
public:
    static constexpr float SaveWait = 5.f;

    /// Window stack, popup factory, vocabulary, signal bus; the save model when a player is
    /// signed in.
    void Inject(Platform::DiContainer& container) override;
    void Start() override;

    /// Opens the question.
    void AskToQuit();
    /// What Yes does.
    void SaveAndQuit();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Routine WaitForSaveThenQuit();

    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Modules::Vocabulary::Vocabulary> _vocabulary;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Models::SendPlayerGamestateModel> _sendPlayerGamestateModel;
    bool _hasPlayer = false;
    bool _quitting = false;
    Platform::Subscription _onBack;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
