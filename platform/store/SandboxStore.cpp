/*
 * Plays a store without a payment service: it matches the configured products with its catalogue,
 * takes purchases, signs receipts and reports to the listener. Initialize and InitiatePurchase
 * only queue work through Later, so the listener is not called from inside either. An accepted
 * purchase goes through Answered, Pay and Deliver, and other outcomes end in Fail. The ledger
 * holds a paid purchase from before its delivery until the listener returns Complete or
 * ConfirmPendingPurchase is called, and what is left there is delivered again by the next
 * successful initialisation.
 */
#include "platform/store/SandboxStore.h"

#include <chrono>
#include <cstdio>
#include <random>

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "platform/core/Engine.h"

namespace Platform::Store {

// The ledger takes its path from _options, since the parameter has been moved from by then. This
// needs _options to be declared before _ledger in the class.
SandboxStore::SandboxStore(Engine& engine, SandboxStoreOptions options)
    : _engine(engine), _options(std::move(options)), _ledger(_options.LedgerFile) {}

// The store must be owned by a shared_ptr: Later depends on weak_from_this, and FinishInitialize
// passes shared_from_this to the listener.
std::shared_ptr<SandboxStore> SandboxStore::Create(Engine& engine, SandboxStoreOptions options) {
    return std::shared_ptr<SandboxStore>(new SandboxStore(engine, std::move(options)));
}

void SandboxStore::Later(std::function<void(SandboxStore&)> call) {
    // The queued call holds only a weak pointer, so it does not keep the store alive and is
    // dropped if the store has gone. Once locked, the store lives until the call returns.
    _engine.Queue().Post([weak = weak_from_this(), call = std::move(call)] {
        if (auto self = weak.lock())
            call(*self);
    });
}

void SandboxStore::Initialize(std::weak_ptr<IStoreListener> listener,
                              const ConfigurationBuilder& builder) {
    _listener = std::move(listener);
    _initialized = false;
    // Numbers this request so that an older queued one can be recognised. After two calls in a
    // row, the requests carry 1 and 2, _generation is 2, and only the second goes on.
    const int generation = ++_generation;
    // The definitions are copied into the call, because the builder may be gone when it runs.
    Later([generation, definitions = builder.Products()](SandboxStore& self) {
        self.FinishInitialize(generation, definitions);
    });
}

void SandboxStore::FinishInitialize(int generation, std::vector<ProductDefinition> definitions) {
    if (generation != _generation)
        return;  // a later Initialize took over
    auto listener = _listener.lock();
    if (!listener)
        return;
    if (_options.Offline) {
        listener->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
        return;
    }
    // A loaded key is kept for later initialisations; after a failed load the next one tries
    // again.
    if (!_signer) {
        std::filesystem::path key = _options.PrivateKeyPath;
        if (key.is_relative() && !_options.AssetsRoot.empty())
            key = _options.AssetsRoot / key;
        auto loaded = ReceiptSigner::Load(key);
        if (!loaded) {
            Log::Error("SandboxStore: " + loaded.ErrorText());
            listener->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
            return;
        }
        _signer = loaded.Value();
    }
    _ledger.Load();

    // Rebuilding the list invalidates pointers obtained earlier from WithId, which is why queued
    // calls carry product ids instead.
    _products.clear();
    bool anyAvailable = false;
    for (const auto& definition : definitions) {
        Product product;
        product.Definition = definition;
        // The search does not stop at a match, so with duplicate ids the last catalogue entry
        // wins. A configured id without a match stays in the list as unavailable.
        for (const auto& sold : _options.Catalog) {
            if (sold.Id == definition.Id) {
                product.Metadata = sold.Metadata;
                product.AvailableToPurchase = true;
            }
        }
        // An owned non-consumable gets its receipt and transaction back, so the listener can see
        // the ownership without a new purchase.
        if (const auto* owned = _ledger.Owned(definition.Id)) {
            product.Receipt = owned->Receipt;
            product.TransactionID = owned->TransactionID;
        }
        anyAvailable = anyAvailable || product.AvailableToPurchase;
        _products.push_back(std::move(product));
    }
    if (!anyAvailable) {
        listener->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
        return;
    }
    // Set before the callback, because a listener that starts a purchase from OnInitialized would
    // otherwise be refused with PurchasingUnavailable.
    _initialized = true;
    listener->OnInitialized(shared_from_this(), shared_from_this());

    // Paid before and not confirmed: deliver again until the game says it is done.
    const auto pending = _ledger.Pending();
    // Loops over a copy of the pending list: Deliver may finish an entry, which erases it from the
    // ledger's own list.
    for (const auto& entry : pending) {
        Product purchased;
        // A paid product that is no longer configured is still delivered, with its id and type
        // taken from the ledger.
        if (const Product* known = WithId(entry.ProductId))
            purchased = *known;
        purchased.Definition = {entry.ProductId, entry.Type};
        purchased.Receipt = entry.Receipt;
        purchased.TransactionID = entry.TransactionID;
        Deliver(purchased);
    }
}

const Product* SandboxStore::WithId(const std::string& id) const {
    for (const auto& product : _products)
        if (product.Definition.Id == id)
            return &product;
    return nullptr;
}

// The checks run in order and the first that applies decides the reason: before initialisation,
// even an unknown id gives PurchasingUnavailable. Refusals are queued as well, so the caller is
// done before it hears of them.
void SandboxStore::InitiatePurchase(const std::string& productId) {
    const Product* product = WithId(productId);
    PurchaseFailureReason refusal = PurchaseFailureReason::Unknown;
    if (!_initialized)
        refusal = PurchaseFailureReason::PurchasingUnavailable;
    else if (!product || !product->AvailableToPurchase)
        refusal = PurchaseFailureReason::ProductUnavailable;
    else if (_purchaseOpen || _ledger.HasPending(productId))
        refusal = PurchaseFailureReason::ExistingPurchasePending;
    else if (product->Definition.Type == ProductType::NonConsumable && _ledger.Owned(productId))
        refusal = PurchaseFailureReason::DuplicateTransaction;
    else {
        // Stays set until Answered runs, so a second purchase is refused meanwhile, even of
        // another product.
        _purchaseOpen = true;
        if (_options.Answer == DialogAnswer::Ask) {
            std::weak_ptr<SandboxStore> weak = weak_from_this();
            _dialog = PurchaseDialog::Open(_engine, *product, [weak, productId](bool buy) {
                if (auto self = weak.lock()) {
                    // Queued rather than handled at once, so the dialog's callback has returned
                    // before Answered lets go of the dialog.
                    self->Later([productId, buy](SandboxStore& store) {
                        store.Answered(productId, buy ? DialogAnswer::Buy : DialogAnswer::Cancel);
                    });
                }
            });
        } else {
            Later([productId, answer = _options.Answer](SandboxStore& store) {
                store.Answered(productId, answer);
            });
        }
        return;
    }
    Later([productId, refusal](SandboxStore& store) { store.Fail(productId, refusal); });
}

void SandboxStore::Answered(const std::string& productId, DialogAnswer answer) {
    // Cleared before the outcome is reported, so the listener can start its next purchase from
    // within the callback.
    _purchaseOpen = false;
    _dialog.Reset();
    const Product* product = WithId(productId);
    if (!product)  // the store was set up again without it meanwhile
        Fail(productId, PurchaseFailureReason::ProductUnavailable);
    else if (answer == DialogAnswer::Buy)
        Pay(*product);
    else
        Fail(productId, answer == DialogAnswer::Decline ? PurchaseFailureReason::PaymentDeclined
                                                        : PurchaseFailureReason::UserCancelled);
}

// Signs, records and then delivers, in that order. If signing or recording fails, the listener
// gets a failure and no receipt.
void SandboxStore::Pay(const Product& product) {
    const std::string orderId = NewOrderId();
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The purchase data is signed byte for byte; the backend checks exactly this text.
    const std::string purchaseData = nlohmann::json{
        {"orderId", orderId},
        {"packageName", _options.PackageName},
        {"productId", product.Definition.Id},
        {"purchaseTime", now},
        {"purchaseState", 0},
        {"purchaseToken",
         "token." + orderId}}.dump();
    auto signature = _signer->Sign(purchaseData);
    if (!signature) {
        Log::Error("SandboxStore: " + signature.ErrorText());
        Fail(product.Definition.Id, PurchaseFailureReason::SignatureInvalid);
        return;
    }
    // The purchase data goes in as a string, not as a nested object. Whoever parses the receipt,
    // then its Payload, gets the signed bytes back unchanged from "json"; an object could be
    // written out with other spacing or key order and no longer match the signature.
    const std::string payload =
        nlohmann::json{{"json", purchaseData}, {"signature", signature.Value()}}.dump();
    // Works on a copy, so the listed product keeps its own receipt fields until the next
    // initialisation reads the ledger.
    Product purchased = product;
    purchased.TransactionID = orderId;
    purchased.Receipt =
        nlohmann::json{{"Store", _name}, {"TransactionID", orderId}, {"Payload", payload}}.dump();

    // On disk before anyone hears of it: a crash from here on cannot lose the payment.
    auto recorded = _ledger.AddPending(
        {product.Definition.Id, product.Definition.Type, orderId, purchased.Receipt});
    if (!recorded) {
        Log::Error("SandboxStore: the purchase was not taken: " + recorded.ErrorText());
        Fail(product.Definition.Id, PurchaseFailureReason::Unknown);
        return;
    }
    Deliver(purchased);
}

void SandboxStore::Deliver(const Product& purchased) {
    auto listener = _listener.lock();
    if (!listener)
        return;  // stays in the ledger for the next initialisation
    PurchaseEvent event;
    event.PurchasedProduct = purchased;
    // Complete removes the purchase from the pending list at once; with Pending it stays there
    // until ConfirmPendingPurchase.
    if (listener->ProcessPurchase(event) == PurchaseProcessingResult::Complete)
        _ledger.Finish(purchased.TransactionID);
}

void SandboxStore::ConfirmPendingPurchase(const Product& product) {
    // Only the transaction id counts here. One that is not pending changes nothing, so confirming
    // twice does no harm.
    _ledger.Finish(product.TransactionID);
}

void SandboxStore::Fail(const std::string& productId, PurchaseFailureReason reason) {
    auto listener = _listener.lock();
    if (!listener)
        return;
    Product product;
    // An id that is not configured still reaches the listener in a bare product, so it can tell
    // which request failed.
    if (const Product* known = WithId(productId))
        product = *known;
    else
        product.Definition.Id = productId;
    listener->OnPurchaseFailed(product, reason);
}

std::string SandboxStore::NewOrderId() {
    // Order ids must differ across runs and processes: the backend grants once per order id.
    static std::random_device device;
    std::uniform_int_distribution<unsigned> digits(0, 9999);
    char id[40];
    // Each group is padded to four digits, so 42 becomes 0042. An id has 23 characters and fits
    // the buffer with its terminating zero.
    std::snprintf(id, sizeof id, "SBX.%04u-%04u-%04u-%04u", digits(device), digits(device),
                  digits(device), digits(device));
    return id;
}

}  // namespace Platform::Store
