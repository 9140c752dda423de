/*
 * Supplies the gold side of a payment: the value PaymentCommand checks and updates, the code sent
 * to the backend, and the signal fired instead of a request when gold is short.
 */
#include "game/player/commands/MakeGoldPaymentsCommand.h"

#include "game/player/CurrencyHelpers.h"
#include "game/player/CurrencyModel.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Commands::InGamePayments {

Utils::NotifiableValue<std::int64_t>& MakeGoldPaymentsCommand::Balance() {
    return _currencyModel->Gold;
}

std::string_view MakeGoldPaymentsCommand::CurrencyCode() const {
    return Modules::Currency::CurrencyHelpers::Gold;
}

void MakeGoldPaymentsCommand::FireShortfall(int missing) {
    _signalBus->Fire(Signals::CloudSignal::NeedMoreGoldSignal(missing));
}

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
