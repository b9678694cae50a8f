// The SQLite backend: one connection to a database file, shared by the server's threads one
// piece of work at a time. Other processes (the admin commands, a second server) may open
// the same file; SQLite's own locking keeps them apart.
#pragma once

#include <mutex>
#include <string>

#include "sql_backend.h"
#include "sqlite_statement.h"

namespace account {

class SqliteBackend final : public SqlBackend, private SqlConnection {
 public:
  explicit SqliteBackend(const std::string& path);

  SqlDialect dialect() const override { return SqlDialect::Sqlite; }
  Lease acquire() override;

 private:
  std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& params) override;
  void script(std::string_view sql) override;
  void beginExclusive(std::int64_t lock) override;
  void commit() override;
  void rollback() override;

  std::mutex mutex_;
  SqliteConnection db_;
};

}  // namespace account
