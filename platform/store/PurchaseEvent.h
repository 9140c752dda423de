#pragma once

#include <optional>
#include <string>

#include "platform/store/Product.h"

namespace Platform::Store {

/// A purchase the store delivers to its listener.
struct PurchaseEvent {
    /// The product bought, with the purchase's receipt.
    std::optional<Product> PurchasedProduct;

    /// A JSON text naming the product, its kind, price and transaction (no receipt).
    std::string ToString() const;
};

}  // namespace Platform::Store
