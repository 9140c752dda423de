/*
 * Runs a payment from the local check to the backend's answer, with the derived class choosing the
 * currency. Inject must come before Pay, and the local balance stays unchanged until the backend
 * answers.
 */
#include "game/player/commands/PaymentCommand.h"

#include <string>

#include "game/app/signals/CloudSignal.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/player/CurrencyModel.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Commands::InGamePayments {

void PaymentCommand::Inject(Platform::DiContainer& container) {
    _userCloudStorage = container.Resolve<Modules::Cloud::IUserCloudStorage>();
    _currencyModel = container.Resolve<Models::CurrencyModel>();
    _signalBus = container.Resolve<Platform::SignalBus>();
}

void PaymentCommand::Pay(int amount, std::function<void()> onComplete) {
    const std::int64_t balance = Balance().Value();
    if (balance < amount) {
        // With 30 in hand and a price of 50, the reported shortfall is 20; a balance equal to the
        // price goes on to the backend.
        FireShortfall(static_cast<int>(amount - balance));  // below amount, so it fits
        return;
    }
    // The callbacks don't keep the command alive: once it is destroyed, a late answer is dropped
    // and the completion never runs.
    std::weak_ptr<PaymentCommand> weak = weak_from_this();
    _userCloudStorage->MakePayments(
        std::string(CurrencyCode()), amount,
        [weak, onComplete = std::move(onComplete)](std::int64_t newBalance) {
            if (auto self = weak.lock())
                self->OnSuccess(newBalance, onComplete);
        },
        [weak] {
            if (auto self = weak.lock())
                self->OnError();
        });
}

void PaymentCommand::OnSuccess(std::int64_t balance, const std::function<void()>& onComplete) {
    // Stored first, so the completion already sees the new balance.
    Balance().SetValue(balance);
    if (onComplete)
        onComplete();
}

void PaymentCommand::OnError() {
    _signalBus->Fire(Signals::CloudSignal::CloudCommunicationErrorSignal{});
}

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
