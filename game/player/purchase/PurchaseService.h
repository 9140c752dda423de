#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/player/purchase/IPurchaseValidate.h"
#include "platform/store/IStore.h"

namespace Platform {
class DiContainer;
}

namespace CoreEngine::Scripts::Configs {
class DataHolder;
}

namespace CoreEngine::Scripts::Modules::Analytics {
class IAnalytics;
}

namespace CoreEngine::Scripts::Modules::Purchase {

/// Sells the shop's real-money items through the platform's store: registers them at each
/// start-up and reconnection, starts a purchase for the shop, and has every paid purchase
/// confirmed by the backend. A purchase stays open in the store (answered Pending) until the
/// backend has confirmed or refused it, so a payment is never lost to a failed confirmation:
/// the store delivers it again at its next initialisation. Made by the composition root and
/// injected by the InitializationShop load action. Main thread only.
class PurchaseService final : public Platform::Store::IStoreListener,
                              public std::enable_shared_from_this<PurchaseService> {
public:
    using Callback = std::function<void()>;

    /// DataHolder (the current one), IPurchaseValidate, IAnalytics and the store.
    void Inject(Platform::DiContainer& container);

    /// Registers the real-money items of the PurchaseList with the store and starts its
    /// initialisation, which goes on in the background. Without a PurchaseList, nothing.
    void InitPurchaseService();
    /// Starts the purchase of a store product; one of the callbacks runs once it ended. Before
    /// the store has initialised, or when it failed to, OnError runs at once. While another
    /// purchase is under way the new one is refused: its OnError runs at once (with an error
    /// line) and the first keeps its callbacks.
    void BuyItem(const std::string& productId, Callback OnSuccess, Callback OnError);
    /// Whether the store has initialised and can take purchases.
    bool IsInitialized() const { return _controller != nullptr; }
    /// Whether the store said it cannot be used (no connection to it): until the next
    /// initialisation nothing can be bought for real money.
    bool InitializationFailed() const { return _initializationFailed; }
    /// Whether a purchase started here waits for its end.
    bool PurchaseUnderWay() const { return !_productId.empty(); }

    void OnInitialized(std::shared_ptr<Platform::Store::IStoreController> controller,
                       std::shared_ptr<Platform::Store::IExtensionProvider> extensions) override;
    void OnInitializeFailed(Platform::Store::InitializationFailureReason error) override;
    Platform::Store::PurchaseProcessingResult ProcessPurchase(
        const Platform::Store::PurchaseEvent& e) override;
    void OnPurchaseFailed(const Platform::Store::Product& product,
                          Platform::Store::PurchaseFailureReason reason) override;

private:
    std::shared_ptr<Configs::DataHolder> _dataHolder;
    std::shared_ptr<IPurchaseValidate> _purchaseValidate;
    std::shared_ptr<Platform::Store::IStore> _store;
    std::shared_ptr<Analytics::IAnalytics> _analyticsService;
    std::shared_ptr<Platform::Store::IStoreController> _controller;
    std::shared_ptr<Platform::Store::IExtensionProvider> _extensions;
    // The purchase under way: its product and callbacks, each callback used at most once.
    bool _initializationFailed = false;
    std::string _productId;
    Callback _onSuccess;
    Callback _onError;
};

}  // namespace CoreEngine::Scripts::Modules::Purchase
