#pragma once

#include <string>

#include "platform/store/ProductDefinition.h"
#include "platform/store/ProductMetadata.h"

namespace Platform::Store {

/// A product as the store knows it after initialisation, and, in a purchase event, with the
/// receipt of that purchase.
struct Product {
    ProductDefinition Definition;
    ProductMetadata Metadata;
    /// False when the store does not sell this id.
    bool AvailableToPurchase = false;
    /// The receipt text of the purchase (JSON: Store, TransactionID, Payload); empty: none.
    std::string Receipt;
    /// The store's id of the purchase (its order id); empty without a purchase.
    std::string TransactionID;

    bool HasReceipt() const { return !Receipt.empty(); }
};

}  // namespace Platform::Store
