/*
 * Adds experience to the game state, then compares the level before and after to decide whether to
 * announce a change.
 */
#include "game/player/commands/AddXpCommand.h"

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Commands::Game {

void AddXpCommand::Inject(Platform::DiContainer& container) {
    // Looked up live because CreatePlayerCommand replaces the bound game state; a pointer kept
    // from here could go on changing the old one.
    _playerGamestate = Platform::Live<Modules::BasePlayerGamestate::PlayerGamestate>(container);
    _signalBus = container.Resolve<Platform::SignalBus>();
    _dataHolder = Platform::Live<Configs::DataHolder>(container);
}

void AddXpCommand::Execute(const Signals::GameSignal::AddXp& signal) {
    auto state = _playerGamestate.Get();
    auto levels = _dataHolder->GetConfig<Configs::LevelConfig>();
    // The experience is still added and saved without a LevelConfig; only the level comparison is
    // dropped.
    if (!levels)
        Platform::Log::Error("AddXpCommand: the configuration has no LevelConfig; no level-ups");
    // Has to be read before SetValue, or both levels would be equal.
    const int before = levels ? levels->GetLevel(state->Xp.Value()) : 0;
    state->Xp.SetValue(state->Xp.Value() + signal.Value);
    _signalBus->Fire(Signals::CloudSignal::SendPlayerGamestateSignal(false));
    if (!levels)
        return;
    const int after = levels->GetLevel(state->Xp.Value());
    // One signal covers several levels: going from 2 to 4 fires LevelUp(4) once.
    if (after != before)
        _signalBus->Fire(Signals::GameSignal::LevelUp(after));
}

}  // namespace CoreEngine::Scripts::Commands::Game
