/*
 * Requests the player's balances and copies the answer into the currency model, whose change
 * notifications reach views such as the attribute list. A failed request changes no balance and
 * fires the communication error signal instead.
 */
#include "game/player/commands/GetPlayerInventoryCommand.h"

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/player/CurrencyHelpers.h"
#include "game/player/CurrencyModel.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Commands {

using Modules::Currency::CurrencyHelpers;

void GetPlayerInventoryCommand::Inject(Platform::DiContainer& container) {
    _currencyModel = container.Resolve<Models::CurrencyModel>();
    _userCloudStorage = container.Resolve<Modules::Cloud::IUserCloudStorage>();
    _signalBus = container.Resolve<Platform::SignalBus>();
}

void GetPlayerInventoryCommand::Execute() {
    // The callbacks hold only a weak reference, so a pending request does not keep the command
    // alive, and an answer arriving after its end is dropped. The command has to be owned by a
    // shared_ptr; otherwise this reference is empty and neither callback does anything.
    std::weak_ptr<GetPlayerInventoryCommand> weak = weak_from_this();
    _userCloudStorage->GetUserInventory(
        [weak](const std::map<std::string, std::int64_t>& balances) {
            if (auto self = weak.lock())
                self->OnSuccess(balances);
        },
        [weak] {
            if (auto self = weak.lock())
                self->OnError();
        });
}

void GetPlayerInventoryCommand::OnSuccess(const std::map<std::string, std::int64_t>& balances) {
    // A currency absent from the answer keeps its previous balance instead of falling to 0: an
    // answer with only "C0" at 50 sets Coins to 50 and leaves Gold alone.
    if (auto coins = balances.find(std::string(CurrencyHelpers::Coins)); coins != balances.end()) {
        _currencyModel->Coins.SetValue(coins->second);
        Platform::Log::Info("Update Coins: " + std::to_string(_currencyModel->Coins.Value()));
    }
    if (auto gold = balances.find(std::string(CurrencyHelpers::Gold)); gold != balances.end()) {
        _currencyModel->Gold.SetValue(gold->second);
        Platform::Log::Info("Update Gold: " + std::to_string(_currencyModel->Gold.Value()));
    }
}

void GetPlayerInventoryCommand::OnError() {
    _signalBus->Fire(Signals::CloudSignal::CloudCommunicationErrorSignal{});
}

}  // namespace CoreEngine::Scripts::Commands
