#pragma once

#include <memory>

#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Commands::InGamePayments {

/// What the need-more-coins and need-more-gold commands share: the payment's waiting popup
/// makes way for the popup saying how much is missing.
class NeedMoreCommand {
public:
    void Inject(Platform::DiContainer& container);
    /// `value`: how much of the currency is missing.
    void Execute(int value);

protected:
    using MakePopup = Platform::GameObject& (Views::Popups::PopupFactory::*)(int);
    explicit NeedMoreCommand(MakePopup makePopup) : _makePopup(makePopup) {}

private:
    MakePopup _makePopup;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
};

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
