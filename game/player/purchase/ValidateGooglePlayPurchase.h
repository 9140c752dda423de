#pragma once

#include <memory>

#include "game/player/purchase/IPurchaseValidate.h"

namespace Platform {
class DiContainer;
class SignalBus;
namespace Backend {
class BackendClient;
}
}  // namespace Platform

namespace CoreEngine::Scripts::Modules::Purchase {

/// Confirms a purchase of the device's store through the backend: the receipt's purchase data
/// and signature go to the backend, which checks the signature and grants the item once per
/// order. A confirmation has the balances read again before OnSuccess runs.
class ValidateGooglePlayPurchase final : public IPurchaseValidate {
public:
    void Inject(Platform::DiContainer& container);

    void Validate(const Platform::Store::PurchaseEvent& e, Callback OnSuccess, Callback OnError,
                  OnSettled onSettled = {}) override;

    /// Sends purchase data and signature to the backend and reports as Validate does; shared
    /// with the validator of the other store.
    static void Confirm(Platform::Backend::BackendClient& client,
                        std::shared_ptr<Platform::SignalBus> signalBus,
                        const std::string& purchaseData, const std::string& signature,
                        Callback OnSuccess, Callback OnError, OnSettled onSettled);
    /// Reports a receipt that cannot be read: OnError, the failure line, Refused.
    static void Unreadable(const std::string& problem, const Callback& OnError,
                           const OnSettled& onSettled);

private:
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Platform::Backend::BackendClient> _client;
};

}  // namespace CoreEngine::Scripts::Modules::Purchase
