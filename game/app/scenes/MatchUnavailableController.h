#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace CoreEngine::Scripts::Modules::MachineState {
class MachineState;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Managers {

/// Stands in the connecting scene until matches exist: it answers as a failed connection
/// does, with the error popup whose OK goes back to the menu, so Play never strands a player.
class MatchUnavailableController final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;
    void Start() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Modules::MachineState::MachineState> _machineState;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
};

}  // namespace CoreEngine::Scripts::Managers
