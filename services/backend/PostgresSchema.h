#pragma once

#include "services/backend/PostgresConnection.h"

namespace Services::Backend {

/// The store's schema on PostgreSQL: the same numbered steps as the SQLite file's, written for
/// this server, kept in the same table schema_migrations.
class PostgresSchema {
public:
    static int LatestVersion();
    /// The newest version applied; 0 for an empty database.
    static int CurrentVersion(PostgresConnection& connection);
    /// Applies the missing steps up to `upTo`, each in its own transaction, while holding a lock
    /// that makes processes starting at once take turns. Throws PostgresError, and refuses a
    /// database whose version is newer than this program's.
    static void Migrate(PostgresConnection& connection, std::int64_t now,
                        int upTo = LatestVersion());
};

}  // namespace Services::Backend
