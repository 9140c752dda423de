/*
 * Sends a purchase's signed text and signature to the backend and turns the answer into callbacks
 * and an Outcome. Validate passes a readable receipt to Confirm and any other to Unreadable; both
 * run the caller's callback first, then write a log line, then call onSettled. Those two are
 * static and take what they need as arguments, so the other store's validator can use them without
 * an instance.
 */
#include "game/player/purchase/ValidateGooglePlayPurchase.h"

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/player/purchase/GooglePurchase.h"
#include "platform/backend/BackendClient.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Modules::Purchase {

void ValidateGooglePlayPurchase::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
    _client = container.Resolve<Platform::Backend::BackendClient>();
}

void ValidateGooglePlayPurchase::Validate(const Platform::Store::PurchaseEvent& e,
                                          Callback OnSuccess, Callback OnError,
                                          OnSettled onSettled) {
    if (!e.PurchasedProduct || !e.PurchasedProduct->HasReceipt()) {
        Unreadable("the purchase has no receipt", OnError, onSettled);
        return;
    }
    auto receipt = GooglePurchase::FromJson(e.PurchasedProduct->Receipt);
    // Settles as Refused without asking the backend, so PurchaseService closes the purchase: the
    // same text would fail to parse at every redelivery.
    if (!receipt) {
        Unreadable(receipt.ErrorText(), OnError, onSettled);
        return;
    }
    // The json text goes out as it was received. Rebuilding it from the parsed fields could change
    // a byte, and the signature would no longer match.
    Confirm(*_client, _signalBus, receipt.Value().PayloadData.json,
            receipt.Value().PayloadData.signature, std::move(OnSuccess), std::move(OnError),
            std::move(onSettled));
}

void ValidateGooglePlayPurchase::Confirm(Platform::Backend::BackendClient& client,
                                         std::shared_ptr<Platform::SignalBus> signalBus,
                                         const std::string& purchaseData,
                                         const std::string& signature, Callback OnSuccess,
                                         Callback OnError, OnSettled onSettled) {
    // The handlers hold what they need themselves: they may run after this validator is gone.
    client.ValidateStoreReceipt(
        purchaseData, signature,
        [signalBus, OnSuccess, onSettled](const Protocol::Backend::GrantResponse&) {
            // The signal bus must be set, whereas the callbacks may be empty, as they are for a
            // purchase delivered again from an earlier run.
            signalBus->Fire(Signals::CloudSignal::GetPlayerInventorySignal{});
            if (OnSuccess)
                OnSuccess();
            Platform::Log::Info("Validation successful!");
            if (onSettled)
                onSettled(Outcome::Confirmed);
        },
        [OnError, onSettled](const Protocol::Backend::ErrorReport& report) {
            if (OnError)
                OnError();
            Platform::Log::Error("Validation failed: " + report.Text());
            // The error code decides what happens to the purchase: on Unreached PurchaseService
            // leaves it open in the store, on any other outcome it closes it.
            if (onSettled)
                onSettled(OutcomeOf(report.Code));
        });
}

// Everything runs before this returns, so references to the callbacks are enough; Confirm has to
// store copies for an answer that may come later.
void ValidateGooglePlayPurchase::Unreadable(const std::string& problem, const Callback& OnError,
                                            const OnSettled& onSettled) {
    if (OnError)
        OnError();
    Platform::Log::Error("Validation failed: " + problem);
    if (onSettled)
        onSettled(Outcome::Refused);
}

}  // namespace CoreEngine::Scripts::Modules::Purchase
