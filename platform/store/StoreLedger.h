#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/Result.h"
#include "platform/store/ProductType.h"

namespace Platform::Store {

/// The sandbox store's memory of purchases: those paid but not yet confirmed by the game, and
/// the non-consumables owned. Kept in one file that every change rewrites durably, so a paid
/// purchase survives a crash of the game at any point. Main thread only.
class StoreLedger {
public:
    struct Entry {
        std::string ProductId;
        ProductType Type = ProductType::Consumable;
        std::string TransactionID;
        std::string Receipt;
    };

    /// A ledger over this file; an empty path keeps it in memory only.
    explicit StoreLedger(std::filesystem::path file = {});

    /// Reads the file; a missing one is empty, a damaged one is moved aside (logged) and the
    /// ledger starts empty.
    void Load();
    /// Paid and not yet confirmed, oldest first.
    const std::vector<Entry>& Pending() const { return _pending; }
    bool HasPending(const std::string& productId) const;
    /// The owned non-consumable of this id; null when not owned.
    const Entry* Owned(const std::string& productId) const;
    /// Records a paid purchase; the error says why it could not be stored (nothing changed).
    Result<void> AddPending(Entry entry);
    /// Ends a pending purchase: a consumable is forgotten, a non-consumable becomes owned.
    /// False when no pending purchase has this id.
    bool Finish(const std::string& transactionId);

private:
    Result<void> Save() const;

    std::filesystem::path _file;
    std::vector<Entry> _pending;
    std::vector<Entry> _owned;
};

}  // namespace Platform::Store
