#pragma once

#include "services/backend/SqliteConnection.h"

namespace Services::Backend {

/// The store's schema as numbered steps. The versions applied are kept in the database
/// (table schema_migrations), so opening runs only the steps a file still lacks.
class SchemaMigrations {
public:
    /// The newest version this program knows.
    static int LatestVersion();
    /// The newest version applied to the file; 0 for a new file.
    static int CurrentVersion(SqliteConnection& connection);
    /// Applies the missing steps up to `upTo` (a file as an earlier release left it), each in
    /// its own transaction. Throws SqliteError, and refuses a file whose version is newer than
    /// this program's.
    static void Migrate(SqliteConnection& connection, std::int64_t now, int upTo = LatestVersion());
};

}  // namespace Services::Backend
