#pragma once

#include <memory>
#include <string>

#include "base/Result.h"
#include "game/player/purchase/IPurchaseValidate.h"

namespace Platform {
class DiContainer;
class SignalBus;
namespace Backend {
class BackendClient;
}
}  // namespace Platform

namespace CoreEngine::Scripts::Modules::Purchase {

/// The validator for the other mobile platform's store, whose receipt payload is one base64
/// text (a JSON object with the signed "receipt" and its "signature"). Same outcomes and log
/// lines as ValidateGooglePlayPurchase. Bound nowhere.
class ValidateAppStorePurchase final : public IPurchaseValidate {
public:
    struct StoreReceipt {
        std::string Receipt;
        std::string Signature;
    };

    void Inject(Platform::DiContainer& container);

    void Validate(const Platform::Store::PurchaseEvent& e, Callback OnSuccess, Callback OnError,
                  OnSettled onSettled = {}) override;

    /// Reads the receipt text of that store: {"Store","TransactionID","Payload": base64}.
    static Platform::Result<StoreReceipt> Read(const std::string& receiptText);

private:
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Platform::Backend::BackendClient> _client;
};

}  // namespace CoreEngine::Scripts::Modules::Purchase
