#pragma once

#include <memory>
#include <string>

#include "services/backend/Store.h"

namespace Services::Backend {

struct StoreLocation {
    std::string Db;  // a SQLite file, or a postgresql:// (postgres://) URL
    std::size_t SqliteReaders = 16;
    std::size_t PostgresConnections = 32;
    std::int64_t SqliteEventDiskReserveBytes = 64 << 20;  // see SqliteStoreOptions
};

/// True when `db` names a PostgreSQL server rather than a file.
bool IsPostgresUrl(const std::string& db);

/// The store `db` names, opened and migrated. Errors never show a password of the URL.
Outcome<std::shared_ptr<Store>> OpenStoreAt(const StoreLocation& location);

/// Prometheus lines of the store's own counters.
std::string StoreMetricsText(const Store& store);

}  // namespace Services::Backend
