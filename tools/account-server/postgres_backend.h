// The PostgreSQL backend: a pool of libpq connections to the server a postgresql:// URI
// names, so several account-server processes can share one database. A connection that
// breaks is dropped; the next piece of work opens a fresh one, so the server carries on
// once the database is back.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sql_backend.h"

namespace account {

class PostgresConnection;

class PostgresBackend final : public SqlBackend {
 public:
  explicit PostgresBackend(std::string uri);
  ~PostgresBackend() override;

  SqlDialect dialect() const override { return SqlDialect::Postgres; }
  Lease acquire() override;

 private:
  void release(PostgresConnection* connection);

  const std::string uri_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<PostgresConnection>> idle_;
};

}  // namespace account
