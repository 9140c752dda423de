#pragma once

#include "game/player/commands/NeedMoreCommand.h"
#include "game/ui/PopupFactory.h"

namespace CoreEngine::Scripts::Commands::InGamePayments {

/// Replaces the waiting popup of a payment short of gold with the popup saying how many are
/// missing.
class NeedMoreGoldCommand final : public NeedMoreCommand {
public:
    NeedMoreGoldCommand() : NeedMoreCommand(&Views::Popups::PopupFactory::NeedMoreGold) {}
};

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
