#pragma once

namespace Platform::Store {

/// Why the store could not initialise.
enum class InitializationFailureReason {
    PurchasingUnavailable,  // no store: offline, or purchases switched off on the device
    NoProductsAvailable,    // none of the configured products is sold
    AppNotKnown,            // the store does not know this application
};

/// The reason's name ("PurchasingUnavailable").
inline const char* InitializationFailureReasonName(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable:
            return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown:
            return "AppNotKnown";
    }
    return "Unrecognised";
}

}  // namespace Platform::Store
