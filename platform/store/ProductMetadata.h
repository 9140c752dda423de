#pragma once

#include <cstdint>
#include <string>

namespace Platform::Store {

/// What the store itself says of a product: its name and price.
struct ProductMetadata {
    std::string Title;
    /// Price in hundredths of the currency unit.
    std::int64_t PriceCents = 0;
    /// ISO 4217 code, "USD".
    std::string IsoCurrencyCode = "USD";

    /// The price as a player reads it: "$1.99" for dollars, "1.99 EUR" for other currencies.
    std::string LocalizedPriceString() const;
};

}  // namespace Platform::Store
