#pragma once

#include <memory>

#include "game/app/signals/GameSignal.h"
#include "platform/di/Live.h"

namespace Platform {
class SignalBus;
}
namespace CoreEngine::Scripts::Configs {
class DataHolder;
}
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}

namespace CoreEngine::Scripts::Commands::Game {

/// Adds experience to the current game state, asks for a (non-urgent) save, and announces a
/// change of level with the final level.
class AddXpCommand {
public:
    void Inject(Platform::DiContainer& container);
    void Execute(const Signals::GameSignal::AddXp& signal);

private:
    Platform::Live<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    Platform::Live<Configs::DataHolder> _dataHolder;
};

}  // namespace CoreEngine::Scripts::Commands::Game
