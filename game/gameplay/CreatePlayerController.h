#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"

namespace Platform {
class SignalBus;
namespace Rooms {
class NetworkObjects;
}
}  // namespace Platform
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}

namespace Game::Scripts {

struct MatchSetup;

/// Creates the local player's car when the game scene starts: a network object in the template
/// of the chosen skin, at a free spawn point (or MatchSetup's); on this client it is tagged and
/// named "Player", and CoreGameplaySignals::MyPlayerCreated announces it.
class CreatePlayerController final : public Platform::Component {
public:
    /// The car template of a skin number: "Prefabs/Car1".."Prefabs/Car3" for skins 1 to 3,
    /// "Prefabs/Car0" for any other.
    static std::string TemplateFor(int skin);

    /// Gamestate, objects, signal bus, and MatchSetup when bound.
    void Inject(Platform::DiContainer& container) override;
    void Start() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>
        _playerGamestate;
    std::shared_ptr<Platform::Rooms::NetworkObjects> _networkObjects;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<MatchSetup> _matchSetup;
};

}  // namespace Game::Scripts
