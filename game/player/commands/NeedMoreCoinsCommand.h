#pragma once

#include <memory>

#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Commands::InGamePayments {

/// Replaces the waiting popup of a payment short of coins with the popup saying how much is
/// missing.
class NeedMoreCoinsCommand {
public:
    void Inject(Platform::DiContainer& container);
    /// `value`: the coins missing.
    void Execute(int value);

private:
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
};

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
