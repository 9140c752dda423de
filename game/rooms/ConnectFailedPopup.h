#pragma once

#include <memory>

namespace CoreEngine::Scripts::Modules::MachineState {
class MachineState;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Modules::Game {

/// "Can't joint to game !": its OK goes to the menu, then closes the popup.
void ShowConnectFailedPopup(const std::shared_ptr<Views::Popups::PopupFactory>& popups,
                            const std::shared_ptr<Views::Popups::WindowManager>& windows,
                            const std::shared_ptr<MachineState::MachineState>& machine);

}  // namespace CoreEngine::Scripts::Modules::Game
