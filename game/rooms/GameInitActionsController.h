#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace Platform::Rooms {
class IRoomSession;
}

namespace CoreEngine::Scripts::Modules::Game {

/// In "Game": lets the room's messages in again once the scene's objects exist. What arrived
/// during the load was held back in order and is delivered from the next frame on.
class GameInitActionsController final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;  // the room session
    void Construct() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Platform::Rooms::IRoomSession> _room;
};

}  // namespace CoreEngine::Scripts::Modules::Game
