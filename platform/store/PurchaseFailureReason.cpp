/*
 * Gives failure reasons a printable name and tells declared values from others, such as a number
 * cast to the enum.
 */
#include "platform/store/PurchaseFailureReason.h"

namespace Platform::Store {

const char* PurchaseFailureReasonName(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending:
            return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid:
            return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled:
            return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined:
            return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction:
            return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown:
            return "Unknown";
    }
    // Reached only by a value without a case above, such as 8 cast to the enum.
    return "Unrecognised";
}

bool IsKnownPurchaseFailureReason(PurchaseFailureReason reason) {
    const int value = static_cast<int>(reason);
    // Relies on the reasons being numbered from 0 without gaps and on Unknown staying last: 0 to 7
    // pass, -1 and 8 do not.
    return value >= 0 && value <= static_cast<int>(PurchaseFailureReason::Unknown);
}

}  // namespace Platform::Store
