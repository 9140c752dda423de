/*
 * Keeps pending and owned purchases in two lists and mirrors them to one JSON file. Load replaces
 * both lists with the file's content, and AddPending and Finish change them and then have Save
 * write the whole file anew. The two treat a failed write differently: AddPending takes its entry
 * back, while Finish keeps its change in memory and logs the error. With an empty path the same
 * calls work on memory alone.
 */
#include "platform/store/StoreLedger.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "platform/prefs/DurableFile.h"
#include "protocol/json/BoundedJson.h"

namespace Platform::Store {

namespace {

constexpr std::size_t kMaxLedgerBytes = 4 * 1024 * 1024;

// The keys and the type name must match what FromJson reads, or saved ledgers would no longer
// load.
nlohmann::json ToJson(const StoreLedger::Entry& entry) {
    return {{"productId", entry.ProductId},
            {"type", ProductTypeName(entry.Type)},
            {"transactionId", entry.TransactionID},
            {"receipt", entry.Receipt}};
}

// All four fields must be strings, and the two ids must not be empty, while an empty receipt
// passes. A type text other than "NonConsumable" is read as consumable.
bool FromJson(const nlohmann::json& json, StoreLedger::Entry& entry) {
    for (const char* key : {"productId", "type", "transactionId", "receipt"})
        if (!json.is_object() || !json.contains(key) || !json[key].is_string())
            return false;
    entry.ProductId = json["productId"].get<std::string>();
    entry.Type = json["type"].get<std::string>() == "NonConsumable" ? ProductType::NonConsumable
                                                                    : ProductType::Consumable;
    entry.TransactionID = json["transactionId"].get<std::string>();
    entry.Receipt = json["receipt"].get<std::string>();
    return !entry.ProductId.empty() && !entry.TransactionID.empty();
}

// One bad entry fails the whole list and may leave earlier ones in out, so the caller should pass
// a list it can throw away.
bool ReadList(const nlohmann::json& document, const char* key,
              std::vector<StoreLedger::Entry>& out) {
    if (!document.contains(key) || !document[key].is_array())
        return false;
    for (const auto& item : document[key]) {
        StoreLedger::Entry entry;
        if (!FromJson(item, entry))
            return false;
        out.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

StoreLedger::StoreLedger(std::filesystem::path file) : _file(std::move(file)) {}

void StoreLedger::Load() {
    // Cleared first, so that each early return below leaves an empty ledger.
    _pending.clear();
    _owned.clear();
    if (_file.empty())
        return;
    const auto read = DurableFile::Read(_file, kMaxLedgerBytes);
    // No file is the normal state before the first purchase, so nothing is logged.
    if (read.State == DurableFile::ReadState::Missing)
        return;
    std::string problem = read.Error;
    if (read.State == DurableFile::ReadState::Ok) {
        nlohmann::json document;
        Protocol::Json::Parse(
            std::string_view(reinterpret_cast<const char*>(read.Bytes.data()), read.Bytes.size()),
            document);
        // Read into local lists, so that a good "pending" with a bad "owned" does not leave the
        // ledger half filled.
        std::vector<Entry> pending, owned;
        if (!document.is_discarded() && document.is_object() &&
            ReadList(document, "pending", pending) && ReadList(document, "owned", owned)) {
            _pending = std::move(pending);
            _owned = std::move(owned);
            return;
        }
        problem = "not a purchase ledger";
    }
    // Keep the damaged file for whoever looks into it; never overwrite it.
    auto moved = DurableFile::MoveAside(_file, ".broken");
    Log::Error("StoreLedger: " + _file.string() + " unreadable (" + problem + ")" +
               (moved ? ", moved to " + moved.Value().string() : ""));
}

bool StoreLedger::HasPending(const std::string& productId) const {
    return std::any_of(_pending.begin(), _pending.end(),
                       [&](const Entry& entry) { return entry.ProductId == productId; });
}

// The pointer leads into the owned list, so use it before the next Load or Finish, which may move
// or drop the entries.
const StoreLedger::Entry* StoreLedger::Owned(const std::string& productId) const {
    for (const auto& entry : _owned)
        if (entry.ProductId == productId)
            return &entry;
    return nullptr;
}

Result<void> StoreLedger::AddPending(Entry entry) {
    // Added before saving because Save writes the lists as they stand; on failure the new entry is
    // still the last one, so pop_back removes exactly it.
    _pending.push_back(std::move(entry));
    auto saved = Save();
    if (!saved)
        _pending.pop_back();
    return saved;
}

bool StoreLedger::Finish(const std::string& transactionId) {
    auto it = std::find_if(_pending.begin(), _pending.end(), [&](const Entry& entry) {
        return entry.TransactionID == transactionId;
    });
    if (it == _pending.end())
        return false;
    // Copied to the owned list before the erase, which invalidates the iterator. The single Save
    // below then writes both changes together.
    if (it->Type == ProductType::NonConsumable)
        _owned.push_back(*it);
    _pending.erase(it);
    // A failed write leaves the purchase pending on disk: it is delivered again, and the
    // backend's de-duplication by order id makes that harmless.
    if (auto saved = Save(); !saved)
        Log::Error("StoreLedger: " + saved.ErrorText());
    // True means that a pending entry was found and removed from memory, even if the write failed.
    return true;
}

// Writes a scratch file in full, puts it in place of the ledger and then flushes the folder.
// Syncing the scratch file first matters: the old ledger is replaced only once the new content is
// on disk, so a crash during the writing leaves the old one whole.
Result<void> StoreLedger::Save() const {
    if (_file.empty())
        return {};
    nlohmann::json document = {{"pending", nlohmann::json::array()},
                               {"owned", nlohmann::json::array()}};
    for (const auto& entry : _pending)
        document["pending"].push_back(ToJson(entry));
    for (const auto& entry : _owned)
        document["owned"].push_back(ToJson(entry));
    const std::string text = document.dump(1);
    const std::filesystem::path scratch = _file.string() + ".tmp";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    if (auto written = DurableFile::WriteAndSync(scratch, {bytes, text.size()}); !written)
        return Error{"cannot write " + scratch.string() + ": " + written.ErrorText()};
    if (auto replaced = DurableFile::Replace(scratch, _file); !replaced)
        return Error{"cannot replace " + _file.string() + ": " + replaced.ErrorText()};
    // A bare name such as "ledger.json" has an empty parent path, so the current folder is flushed
    // instead.
    if (auto synced =
            DurableFile::SyncFolder(_file.parent_path().empty() ? "." : _file.parent_path());
        !synced)
        return Error{"cannot flush " + _file.parent_path().string() + ": " + synced.ErrorText()};
    return {};
}

}  // namespace Platform::Store
