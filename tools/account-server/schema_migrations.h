// The account store's schema as numbered steps, the same tables for SQLite and PostgreSQL.
// At start every step the database has not seen yet runs, each in a transaction of its own
// together with the record that it ran, so a step that fails leaves the schema as it was.
#pragma once

#include <vector>

#include "sql_backend.h"

namespace account {

struct Migration {
  int version;
  const char* sqlite;    // the step in SQLite's dialect
  const char* postgres;  // the same step in PostgreSQL's
};

// The steps of this server's schema, oldest first.
const std::vector<Migration>& accountMigrations();

// Runs the steps not yet recorded, oldest first; several servers starting at once take
// turns. Throws StorageError naming the step that failed.
void applyMigrations(SqlBackend& backend, const std::vector<Migration>& migrations);

// The newest step the database has recorded; 0 for none.
int schemaVersion(SqlBackend& backend);

}  // namespace account
