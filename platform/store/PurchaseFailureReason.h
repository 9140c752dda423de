#pragma once

namespace Platform::Store {

/// Why the store could not complete a purchase. The eight named reasons are all the store
/// reports; code that switches on them should still expect a value outside them.
enum class PurchaseFailureReason {
    PurchasingUnavailable,    // the store is not initialised, offline or refuses purchases
    ExistingPurchasePending,  // another purchase (or an unconfirmed one of this product) is open
    ProductUnavailable,       // the store does not sell this id
    SignatureInvalid,         // the store could not sign or check the receipt
    UserCancelled,            // the player closed the dialog without buying
    PaymentDeclined,          // the payment was refused
    DuplicateTransaction,     // a non-consumable the player already owns
    Unknown,
};

/// The reason's name ("UserCancelled"); "Unrecognised" for a value outside the eight.
const char* PurchaseFailureReasonName(PurchaseFailureReason reason);
/// Whether the value is one of the eight named reasons.
bool IsKnownPurchaseFailureReason(PurchaseFailureReason reason);

}  // namespace Platform::Store
