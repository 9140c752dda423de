#pragma once

#include <memory>

#include "platform/store/IExtensionProvider.h"
#include "platform/store/IStoreController.h"
#include "platform/store/InitializationFailureReason.h"
#include "platform/store/PurchaseEvent.h"
#include "platform/store/PurchaseFailureReason.h"
#include "platform/store/PurchaseProcessingResult.h"

namespace Platform::Store {

/// Receives the store's outcomes, on the main thread, each in a later frame than the call that
/// caused it.
class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitialized(std::shared_ptr<IStoreController> controller,
                               std::shared_ptr<IExtensionProvider> extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason error) = 0;
    /// A completed payment; also every purchase still pending from an earlier run, right after
    /// OnInitialized.
    virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

}  // namespace Platform::Store
