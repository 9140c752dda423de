/*
 * Renders a purchase event as compact JSON text that reports whether a receipt is present but
 * leaves the receipt itself out.
 */
#include "platform/store/PurchaseEvent.h"

#include <nlohmann/json.hpp>

namespace Platform::Store {

std::string PurchaseEvent::ToString() const {
    // An event without a product gives an empty object, so the text is still JSON.
    if (!PurchasedProduct)
        return "{}";
    const Product& product = *PurchasedProduct;
    nlohmann::json text = {
        {"productId", product.Definition.Id},
        {"type", ProductTypeName(product.Definition.Type)},
        {"price", product.Metadata.PriceCents},
        {"currency", product.Metadata.IsoCurrencyCode},
        {"transactionId", product.TransactionID},
        {"hasReceipt", product.HasReceipt()},
    };
    return text.dump();
}

}  // namespace Platform::Store
