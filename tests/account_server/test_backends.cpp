/*
 * Turns a Backend value into something a test can use: a name, an answer whether it can run here,
 * and a new database. SQLite needs only a file path in the given folder, while PostgreSQL goes
 * through the shared cluster.
 */
#include "test_backends.h"

#include <stdlib.h>

#include <stdexcept>

#include "postgres_cluster.h"

TempFolder::TempFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "account-server-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<Backend> allBackends() { return {Backend::Sqlite, Backend::Postgres}; }

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

bool backendAvailable(Backend backend, std::string& reason, bool& skip) {
  // The cluster is asked for only when the backend is not SQLite, so SQLite tests never start it.
  if (backend == Backend::Sqlite || PostgresCluster::shared()) return true;
  reason = PostgresCluster::unavailableReason();
  skip = PostgresCluster::notInstalled();
  return false;
}

std::string freshDatabase(Backend backend, const std::filesystem::path& folder) {
  if (backend == Backend::Sqlite) return (folder / "accounts.db").string();
  // shared() is null when PostgreSQL cannot run, so backendAvailable must have said yes first.
  return PostgresCluster::shared()->createDatabase();
}
