#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/store/IStore.h"
#include "platform/store/PurchaseDialog.h"
#include "platform/store/ReceiptSigner.h"
#include "platform/store/SandboxStoreOptions.h"
#include "platform/store/StoreLedger.h"

namespace Platform {
class Engine;
}

namespace Platform::Store {

/// A store that takes no money: it sells the products of its catalogue, asks the player in
/// its own dialog (or answers by itself, see DialogAnswer), and hands out receipts signed like
/// a real store's, which the backend checks with the public half of the key. Paid purchases
/// stay in its ledger until the game confirms them, across runs. Every outcome reaches the
/// listener in a later frame. Main thread only.
class SandboxStore final : public IStore,
                           public IStoreController,
                           public IExtensionProvider,
                           public std::enable_shared_from_this<SandboxStore> {
public:
    /// The name receipts carry in their "Store" field.
    static constexpr const char* Name = "SandboxStore";

    /// The engine (for the dialog and the main-thread queue) must outlive the store's work.
    static std::shared_ptr<SandboxStore> Create(Engine& engine, SandboxStoreOptions options);

    void Initialize(std::weak_ptr<IStoreListener> listener,
                    const ConfigurationBuilder& builder) override;

    const std::vector<Product>& Products() const override { return _products; }
    const Product* WithId(const std::string& id) const override;
    void InitiatePurchase(const std::string& productId) override;
    void ConfirmPendingPurchase(const Product& product) override;

    const std::string& StoreName() const override { return _name; }
    std::size_t PendingPurchaseCount() const override { return _ledger.Pending().size(); }

    bool IsInitialized() const { return _initialized; }
    /// The dialog waiting for the player; null when none is open.
    PurchaseDialog* OpenDialog() const { return _dialog.Get(); }

private:
    SandboxStore(Engine& engine, SandboxStoreOptions options);

    /// Runs the call in a later frame, while the store still exists.
    void Later(std::function<void(SandboxStore&)> call);
    void FinishInitialize(int generation, std::vector<ProductDefinition> definitions);
    void Answered(const std::string& productId, DialogAnswer answer);
    void Pay(const Product& product);
    void Deliver(const Product& purchased);
    void Fail(const std::string& productId, PurchaseFailureReason reason);
    std::string NewOrderId();

    Engine& _engine;
    SandboxStoreOptions _options;
    std::string _name = Name;
    StoreLedger _ledger;
    std::shared_ptr<ReceiptSigner> _signer;
    std::weak_ptr<IStoreListener> _listener;
    std::vector<Product> _products;
    bool _initialized = false;
    int _generation = 0;
    bool _purchaseOpen = false;
    Ref<PurchaseDialog> _dialog;
};

}  // namespace Platform::Store
