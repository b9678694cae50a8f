/*
 * Chooses the storage backend from the form of the database option, and formats the current time
 * as text that sorts by date.
 */
#include "sql_backend.h"

#include <ctime>

#include "postgres_backend.h"
#include "sqlite_backend.h"

namespace account {

std::string utcNowText() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

bool isPostgresUri(const std::string& database) {
  // rfind from position 0 matches only a prefix, so a path containing the scheme further on stays
  // a file.
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::unique_ptr<SqlBackend> openSqlBackend(const std::string& database) {
  if (isPostgresUri(database)) return std::make_unique<PostgresBackend>(database);
  return std::make_unique<SqliteBackend>(database);
}

}  // namespace account
