/*
 * Plugs coins into the shared payment flow. Because Balance hands out a reference into
 * CurrencyModel, PaymentCommand reads the coins through it and later writes the backend's answer
 * to the same value.
 */
#include "game/player/commands/MakeCoinsPaymentsCommand.h"

#include "game/player/CurrencyHelpers.h"
#include "game/player/CurrencyModel.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Commands::InGamePayments {

Utils::NotifiableValue<std::int64_t>& MakeCoinsPaymentsCommand::Balance() {
    return _currencyModel->Coins;
}

std::string_view MakeCoinsPaymentsCommand::CurrencyCode() const {
    return Modules::Currency::CurrencyHelpers::Coins;
}

void MakeCoinsPaymentsCommand::FireShortfall(int missing) {
    _signalBus->Fire(Signals::CloudSignal::NeedMoreCoinsSignal(missing));
}

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
