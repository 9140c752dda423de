#pragma once

#include <string>
#include <vector>

#include "platform/store/Product.h"

namespace Platform::Store {

/// What the game may ask of an initialised store. Main thread only.
class IStoreController {
public:
    virtual ~IStoreController() = default;
    /// The configured products, available or not, in configuration order.
    virtual const std::vector<Product>& Products() const = 0;
    /// The configured product of this id; null when it was not configured.
    virtual const Product* WithId(const std::string& id) const = 0;
    /// Starts a purchase; the outcome arrives later through the listener (ProcessPurchase or
    /// OnPurchaseFailed), never inside this call.
    virtual void InitiatePurchase(const std::string& productId) = 0;
    /// Tells the store that a purchase answered Pending is now processed to its end.
    virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

}  // namespace Platform::Store
