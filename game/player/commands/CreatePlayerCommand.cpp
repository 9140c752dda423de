/*
 * Fills a fresh game state from the configurations, swaps it into the root container and requests
 * an urgent save. The state is completed before it is bound, so whoever resolves it sees no
 * half-filled lists.
 */
#include "game/player/commands/CreatePlayerCommand.h"

#include <string>

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/AttributesList.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "platform/core/Engine.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Commands {

using Modules::BasePlayerGamestate::PlayerGamestate;

void CreatePlayerCommand::Inject(Platform::DiContainer& container) {
    // The root is taken whichever container is passed in, so the new state is not bound in a child
    // container only.
    _container = &container.Root();
    _dataHolder = Platform::Live<Configs::DataHolder>(container);
    _staticDataHolder = container.Resolve<Configs::StaticDataHolder>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    _engine = container.Resolve<Platform::Engine>();
}

void CreatePlayerCommand::Execute() {
    auto state = std::make_shared<PlayerGamestate>();
    state->IsHacker.SetValue(false);
    state->Life.SetValue(1.f);
    state->Nick.SetValue("Player" + std::to_string(_engine->GetRandom().Range(1000, 1000000)));

    // One zero per attribute, in configuration order. Without the list the levels stay empty,
    // which SpawnAttributesList reads as level 0.
    if (auto attributes = _dataHolder->GetConfig<Configs::AttributesList>()) {
        for (std::size_t i = 0; i < attributes->Attributes.size(); ++i)
            state->AttributesLevel.push_back(0);
    } else {
        Platform::Log::Error("CreatePlayerCommand: the configuration has no AttributesList");
    }
    if (auto player = _staticDataHolder->GetConfig<Configs::PlayerConfig>()) {
        // Entries follow the order of Skins: prices 0 and 500 give false and true.
        for (const auto& skin : player->Skins)
            state->SkinBlock.push_back(skin.Price > 0);  // free skins start unlocked
    } else {
        Platform::Log::Error("CreatePlayerCommand: the built-in configuration has no PlayerConfig");
    }

    // The earlier binding is removed first so that the new state replaces it, and the save is
    // fired last so that its handlers can resolve the new state.
    _container->Unbind<PlayerGamestate>();
    _container->Bind<PlayerGamestate>().FromInstance(state);
    _signalBus->Fire(Signals::CloudSignal::SendPlayerGamestateSignal(true));
}

}  // namespace CoreEngine::Scripts::Commands
