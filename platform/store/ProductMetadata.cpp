/*
 * Formats a price held in hundredths using integers only, so no binary rounding shows.
 */
#include "platform/store/ProductMetadata.h"

#include <cstdio>
#include <cstdlib>

namespace Platform::Store {

std::string ProductMetadata::LocalizedPriceString() const {
    const std::int64_t units = std::llabs(PriceCents) / 100;
    const std::int64_t cents = std::llabs(PriceCents) % 100;
    char amount[48];
    // The sign is printed separately because -5 / 100 is 0 and would lose it; -5 gives "-0.05".
    std::snprintf(amount, sizeof amount, "%s%lld.%02lld", PriceCents < 0 ? "-" : "",
                  static_cast<long long>(units), static_cast<long long>(cents));
    if (IsoCurrencyCode == "USD")
        return std::string("$") + amount;
    return std::string(amount) + " " + IsoCurrencyCode;
}

}  // namespace Platform::Store
