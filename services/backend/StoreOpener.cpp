/*
 * Turns a configured database string into an open store and renders that store's counters as text
 * for scraping. The prefix of the string alone picks the backend, and callers then hold just the
 * Store interface. Since the counters are not part of that interface, the metrics function
 * recovers the concrete type at run time.
 */
#include "services/backend/StoreOpener.h"

#include "services/backend/PostgresStore.h"
#include "services/backend/SqliteStore.h"

namespace Services::Backend {

namespace {

// Ends with a newline so that results can be joined with +; a gauge g of 3 ends in the line "g 3".
std::string Metric(const char* name, const char* type, const char* help, std::uint64_t value) {
    return std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" +
           name + " " + std::to_string(value) + "\n";
}

}  // namespace

// Case-sensitive and matched at the start only; anything else is opened as a SQLite path.
bool IsPostgresUrl(const std::string& db) {
    return db.starts_with("postgresql://") || db.starts_with("postgres://");
}

Outcome<std::shared_ptr<Store>> OpenStoreAt(const StoreLocation& location) {
    if (IsPostgresUrl(location.Db)) {
        PostgresStoreOptions options;
        options.Url = location.Db;
        options.Connections = location.PostgresConnections;
        auto store = PostgresStore::Open(options);
        if (!store)
            return store.Error();
        return std::shared_ptr<Store>(std::move(store).Value());
    }
    // MaxBatch, FailPoint and FreeBytes keep their defaults: batches of up to 512 writes, no test
    // hook, free space from statvfs.
    SqliteStoreOptions options;
    options.Path = location.Db;
    options.Readers = location.SqliteReaders;
    options.EventDiskReserveBytes = location.SqliteEventDiskReserveBytes;
    auto store = SqliteStore::Open(options);
    if (!store)
        return store.Error();
    return std::shared_ptr<Store>(std::move(store).Value());
}

std::string StoreMetricsText(const Store& store) {
    // The pointer form of dynamic_cast yields null on a mismatch, so another kind of store falls
    // through to the empty text.
    if (const auto* postgres = dynamic_cast<const PostgresStore*>(&store)) {
        const auto stats = postgres->GetStats();
        return Metric("bumper_backend_store_transactions_total", "counter",
                      "Write transactions committed.", stats.Transactions) +
               Metric("bumper_backend_store_retries_total", "counter",
                      "Transactions run again after a lost race or a lost connection.",
                      stats.Retries);
    }
    if (const auto* sqlite = dynamic_cast<const SqliteStore*>(&store)) {
        // One snapshot feeds the three counters; the queue length is read separately and may be
        // slightly newer.
        const auto stats = sqlite->WriterStats();
        return Metric("bumper_backend_store_transactions_total", "counter",
                      "Write transactions committed.", stats.Transactions) +
               Metric("bumper_backend_store_writes_total", "counter",
                      "Writes committed (several share a transaction).", stats.Works) +
               Metric("bumper_backend_store_log_syncs_total", "counter",
                      "Syncs of the write-ahead log that money writes waited for.",
                      stats.LogSyncs) +
               Metric("bumper_backend_store_queued_writes", "gauge",
                      "Writes waiting for the next transaction.", sqlite->WritesQueued());
    }
    return {};
}

}  // namespace Services::Backend
