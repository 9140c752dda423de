#pragma once

#include "game/app/signals/CloudSignal.h"
#include "game/player/commands/PaymentCommand.h"

namespace CoreEngine::Scripts::Commands::InGamePayments {

/// Pays in gold: fires CloudSignal::NeedMoreGoldSignal with the missing amount when the mirrored
/// balance is short, else takes the amount on the backend and then runs the completion.
class MakeGoldPaymentsCommand final : public PaymentCommand {
public:
    void Execute(const Signals::CloudSignal::MakeGoldPaymentsSignal& signal) {
        Pay(signal.Amount, signal.OnComplete);
    }

protected:
    Utils::NotifiableValue<std::int64_t>& Balance() override;
    std::string_view CurrencyCode() const override;
    void FireShortfall(int missing) override;
};

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
