#pragma once

#include <cstddef>
#include <string>

namespace Platform::Store {

/// What a store offers beyond purchases.
class IExtensionProvider {
public:
    virtual ~IExtensionProvider() = default;
    /// The store's name, as its receipts carry it.
    virtual const std::string& StoreName() const = 0;
    /// Purchases delivered and not yet confirmed (answered Pending).
    virtual std::size_t PendingPurchaseCount() const = 0;
};

}  // namespace Platform::Store
