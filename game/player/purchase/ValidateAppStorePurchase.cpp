/*
 * Validates a purchase whose receipt carries a second JSON object as base64 inside the first. Read
 * unwraps the layers and returns an error at the first one that fails; Validate then gives the
 * signed text and signature to the static helpers of ValidateGooglePlayPurchase, which do the
 * reporting. Inject must run before a readable receipt arrives, because _client is dereferenced
 * then.
 */
#include "game/player/purchase/ValidateAppStorePurchase.h"

#include <sodium.h>
#include <nlohmann/json.hpp>

#include <cstring>

#include "game/player/purchase/ReceiptFields.h"
#include "game/player/purchase/ValidateGooglePlayPurchase.h"
#include "platform/backend/BackendClient.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Modules::Purchase {

void ValidateAppStorePurchase::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
    _client = container.Resolve<Platform::Backend::BackendClient>();
}

Platform::Result<ValidateAppStorePurchase::StoreReceipt> ValidateAppStorePurchase::Read(
    const std::string& receiptText) {
    nlohmann::json object;
    std::string problem;
    if (!ReceiptFields::ParseObject(receiptText, object, problem, "receipt"))
        return Platform::Error{problem};
    std::string store, transaction, payload;
    ReceiptFields fields(object, "receipt");
    // All three fields must be present as strings or the receipt is refused, although only Payload
    // is carried further.
    fields.Text("Store", store);
    fields.Text("TransactionID", transaction);
    fields.Text("Payload", payload);
    if (!fields.Good())
        return Platform::Error{fields.Problem()};

    // Base64 turns 4 characters into at most 3 bytes, so a buffer as long as the encoded text is
    // large enough: 8 characters give no more than 6 bytes.
    std::string decoded(payload.size(), '\0');
    std::size_t length = 0;
    // With no ignore list and no end pointer, a line break, a space or trailing characters make
    // the decoding fail. This variant also expects the standard alphabet with its padding.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                          payload.data(), payload.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return Platform::Error{"receipt.Payload is not base64"};
    // Cuts the buffer to the bytes really decoded; otherwise the zero bytes left at its end would
    // reach the JSON parser.
    decoded.resize(length);
    nlohmann::json inner;
    if (!ReceiptFields::ParseObject(decoded, inner, problem, "store receipt"))
        return Platform::Error{problem};
    StoreReceipt receipt;
    ReceiptFields innerFields(inner, "store receipt");
    innerFields.Text("receipt", receipt.Receipt);
    innerFields.Text("signature", receipt.Signature);
    if (!innerFields.Good())
        return Platform::Error{innerFields.Problem()};
    return receipt;
}

void ValidateAppStorePurchase::Validate(const Platform::Store::PurchaseEvent& e, Callback OnSuccess,
                                        Callback OnError, OnSettled onSettled) {
    if (!e.PurchasedProduct || !e.PurchasedProduct->HasReceipt()) {
        ValidateGooglePlayPurchase::Unreadable("the purchase has no receipt", OnError, onSettled);
        return;
    }
    auto receipt = Read(e.PurchasedProduct->Receipt);
    if (!receipt) {
        ValidateGooglePlayPurchase::Unreadable(receipt.ErrorText(), OnError, onSettled);
        return;
    }
    // The callbacks are moved only on this last path, because the early returns above still need
    // them.
    ValidateGooglePlayPurchase::Confirm(*_client, _signalBus, receipt.Value().Receipt,
                                        receipt.Value().Signature, std::move(OnSuccess),
                                        std::move(OnError), std::move(onSettled));
}

}  // namespace CoreEngine::Scripts::Modules::Purchase
