#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace Platform::Rooms {
class IRoomSession;
}

namespace CoreEngine::Scripts::Modules::Game {

/// Leaves the room when the game goes to the background (minimised or hidden), so that a
/// player who is away does not sit in a race. A desktop window that only loses focus to
/// another window stays on screen and in the race. The root container makes it at start-up, on
/// an object of its own that survives scene loads.
class OnFocusLostLeftRoom final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;  // the room session
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    void LeaveIfHidden();

    std::shared_ptr<Platform::Rooms::IRoomSession> _room;
};

}  // namespace CoreEngine::Scripts::Modules::Game
