#pragma once

#include "game/player/commands/NeedMoreCommand.h"
#include "game/ui/PopupFactory.h"

namespace CoreEngine::Scripts::Commands::InGamePayments {

/// Replaces the waiting popup of a payment short of coins with the popup saying how many are
/// missing.
class NeedMoreCoinsCommand final : public NeedMoreCommand {
public:
    NeedMoreCoinsCommand() : NeedMoreCommand(&Views::Popups::PopupFactory::NeedMoreCoins) {}
};

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
