/*
 * Runs one real-money purchase at a time between the shop and the platform's store.
 * InitPurchaseService registers the products, and the store answers later through OnInitialized or
 * OnInitializeFailed. BuyItem then records the product id with its callbacks and hands over to the
 * controller; ProcessPurchase passes the paid purchase to the validator, whose outcome decides
 * whether the store is told to close it. A non-empty _productId marks the purchase under way.
 */
#include "game/player/purchase/PurchaseService.h"

#include "base/Log.h"
#include "game/app/analytics/IAnalytics.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/PurchaseList.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Modules::Purchase {

using namespace Platform::Store;

void PurchaseService::Inject(Platform::DiContainer& container) {
    _dataHolder = container.Resolve<Configs::DataHolder>();
    _purchaseValidate = container.Resolve<IPurchaseValidate>();
    _store = container.Resolve<IStore>();
    _analyticsService = container.Resolve<Analytics::IAnalytics>();
}

void PurchaseService::InitPurchaseService() {
    // Until the store answers, a purchase has nothing to start it; one left from before (its
    // shop closed by the reconnection) is confirmed, if the store delivers it, without callbacks.
    _productId.clear();
    _onSuccess = nullptr;
    _onError = nullptr;
    // With the old controller dropped, BuyItem answers with OnError at once until OnInitialized
    // brings a new one.
    _controller.reset();
    _extensions.reset();
    _initializationFailed = false;
    auto list = _dataHolder ? _dataHolder->GetConfig<Configs::PurchaseList>() : nullptr;
    if (!list) {
        Platform::Log::Warning("PurchaseService: no PurchaseList, the store is not set up");
        return;
    }
    ConfigurationBuilder builder;
    for (const auto& item : list->Items) {
        if (item.RealMoney())
            builder.AddProduct(
                item.Sku, item.Comsumable ? ProductType::Consumable : ProductType::NonConsumable);
    }
    // weak_from_this gives a usable pointer only while a shared_ptr owns this service, so it has
    // to be created as one.
    _store->Initialize(weak_from_this(), builder);
}

void PurchaseService::BuyItem(const std::string& productId, Callback OnSuccess, Callback OnError) {
    if (PurchaseUnderWay()) {
        // Taking its callbacks would leave the first purchase's answer to this caller.
        Platform::Log::Error("PurchaseService: " + productId + " refused: the purchase of " +
                             _productId + " is still under way");
        if (OnError)
            OnError();
        return;
    }
    // Recorded before the purchase is started, because ProcessPurchase recognises the shop's
    // purchase by comparing against this id.
    _productId = productId;
    _onSuccess = std::move(OnSuccess);
    _onError = std::move(OnError);
    Platform::Log::Error("BuyItem: " + productId);
    if (!_controller) {
        Platform::Log::Error("PurchaseService: the store is not initialised, " + productId +
                             " cannot be bought");
        // The state is emptied before the callback runs, so an onError that calls BuyItem again is
        // not refused as a second purchase.
        _productId.clear();
        _onSuccess = nullptr;
        if (auto onError = std::exchange(_onError, nullptr))
            onError();
        return;
    }
    _controller->InitiatePurchase(productId);
}

void PurchaseService::OnInitialized(std::shared_ptr<IStoreController> controller,
                                    std::shared_ptr<IExtensionProvider> extensions) {
    _controller = std::move(controller);
    _extensions = std::move(extensions);
}

void PurchaseService::OnInitializeFailed(InitializationFailureReason error) {
    _initializationFailed = true;
    Platform::Log::Error(std::string("OnInitializeFailed: ") +
                         InitializationFailureReasonName(error));
}

PurchaseProcessingResult PurchaseService::ProcessPurchase(const PurchaseEvent& e) {
    if (!e.PurchasedProduct || !e.PurchasedProduct->HasReceipt())
        return PurchaseProcessingResult::Complete;
    const Product& product = *e.PurchasedProduct;
    _analyticsService->SendEvent("ProcessPurchase", e.ToString());
    // Only the purchase under way gets the shop's callbacks; one delivered again from an
    // earlier run is confirmed without them.
    Callback onSuccess, onError;
    // If "gold_pack_1" is under way and the store delivers "coins_pack_0", the ids differ: the
    // callbacks stay here for the gold pack, and the coin pack is validated with empty ones.
    if (product.Definition.Id == _productId) {
        onSuccess = std::exchange(_onSuccess, nullptr);
        onError = std::exchange(_onError, nullptr);
        // From here PurchaseUnderWay is false although the backend has yet to answer. The
        // callbacks now travel with the validation, so a further BuyItem cannot replace them.
        _productId.clear();
    }
    std::weak_ptr<PurchaseService> weak = weak_from_this();
    _purchaseValidate->Validate(
        e, std::move(onSuccess), std::move(onError),
        [weak, product](IPurchaseValidate::Outcome outcome) {
            if (outcome == IPurchaseValidate::Outcome::Unreached)
                return;  // stays open in the store; confirmed at its next initialisation
            auto self = weak.lock();
            // Every outcome except Unreached closes the purchase, Refused as well as Confirmed. If
            // the service is gone or a reinitialisation has reset its controller, nothing is
            // confirmed here.
            if (self && self->_controller)
                self->_controller->ConfirmPendingPurchase(product);
        });
    return PurchaseProcessingResult::Pending;
}

void PurchaseService::OnPurchaseFailed(const Product&, PurchaseFailureReason reason) {
    // An unknown reason only adds a log line; the purchase ends the same way for every reason.
    if (!IsKnownPurchaseFailureReason(reason))
        Platform::Log::Error("PurchaseService: OnPurchaseFailed default");
    _productId.clear();
    _onSuccess = nullptr;
    // The exchange leaves _onError empty before the call, so it cannot run twice and may itself
    // start a new purchase.
    if (auto onError = std::exchange(_onError, nullptr))
        onError();
}

}  // namespace CoreEngine::Scripts::Modules::Purchase
