#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "game/util/NotifiableValue.h"

namespace Platform {
class DiContainer;
class SignalBus;
}  // namespace Platform
namespace CoreEngine::Scripts::Models {
class CurrencyModel;
}
namespace CoreEngine::Scripts::Modules::Cloud {
class IUserCloudStorage;
}

namespace CoreEngine::Scripts::Commands::InGamePayments {

/// What the coin and gold payments share: compare the amount with the mirrored balance, ask
/// the backend to take it, store the balance the backend answers, then run the completion.
/// Each payment carries its own completion, so answers that come back in any order complete
/// the payment they belong to.
class PaymentCommand : public std::enable_shared_from_this<PaymentCommand> {
public:
    virtual ~PaymentCommand() = default;
    void Inject(Platform::DiContainer& container);

    /// Stores the backend's new balance, then runs the payment's completion.
    void OnSuccess(std::int64_t balance, const std::function<void()>& onComplete);
    /// Fires the cloud error signal; the completion is not run.
    void OnError();

protected:
    /// Pays `amount`, or fires the shortfall when the mirrored balance is below it.
    void Pay(int amount, std::function<void()> onComplete);

    virtual Utils::NotifiableValue<std::int64_t>& Balance() = 0;
    virtual std::string_view CurrencyCode() const = 0;
    virtual void FireShortfall(int missing) = 0;

    std::shared_ptr<Modules::Cloud::IUserCloudStorage> _userCloudStorage;
    std::shared_ptr<Models::CurrencyModel> _currencyModel;
    std::shared_ptr<Platform::SignalBus> _signalBus;
};

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
