// The numbered schema steps on both backends: a step that fails changes nothing, and a
// database made before the steps were numbered keeps its accounts.
#include <gtest/gtest.h>

#include "database.h"
#include "schema_migrations.h"
#include "sqlite_statement.h"
#include "test_backends.h"

using namespace account;

namespace {

class SchemaMigrations : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { SKIP_UNLESS_BACKEND(GetParam()); }
  TempFolder folder_;
};

TEST_P(SchemaMigrations, AFailingStepLeavesTheSchemaAsItWas) {
  auto backend = openSqlBackend(freshDatabase(GetParam(), folder_.path()));
  applyMigrations(*backend, accountMigrations());
  // Steps already recorded do not run again (the second would fail on existing tables).
  applyMigrations(*backend, accountMigrations());
  const int current = schemaVersion(*backend);
  EXPECT_EQ(current, accountMigrations().back().version);

  auto steps = accountMigrations();
  const char* failing = "CREATE TABLE extra (x INTEGER); CREATE TABLE users (id INTEGER)";
  steps.push_back({current + 1, failing, failing});
  try {
    applyMigrations(*backend, steps);
    ADD_FAILURE() << "the failing step was accepted";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("step " + std::to_string(current + 1)), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(schemaVersion(*backend), current);
  EXPECT_THROW(backend->acquire()->query("SELECT COUNT(*) FROM extra", {}), StorageError);

  // A sound next step then runs and is recorded.
  const char* next = "CREATE TABLE extra (x INTEGER)";
  steps.back() = {current + 1, next, next};
  applyMigrations(*backend, steps);
  EXPECT_EQ(schemaVersion(*backend), current + 1);
  EXPECT_EQ(backend->acquire()->query("SELECT COUNT(*) FROM extra", {}).at(0).at(0), "0");
}

TEST(SchemaMigrationsSqlite, AFileFromBeforeNumberedStepsKeepsItsAccounts) {
  TempFolder folder;
  const std::string path = (folder.path() / "accounts.db").string();
  {
    // The schema and a user as the server stored them before the steps were numbered.
    SqliteConnection old(path);
    old.exec(accountMigrations().front().sqlite);
    old.exec(
        "INSERT INTO users (user_name, phone, email, password_hash, create_time) "
        "VALUES ('rita', '', 'rita@example.com', 'hash', '2026-01-01 00:00:00')");
  }
  Database db(path);
  const auto rita = db.findByIdentifier("rita@example.com");
  ASSERT_TRUE(rita);
  EXPECT_EQ(rita->userName, "rita");
  db.addFailure("user:1", 5000, 1000);
  EXPECT_EQ(db.failureCount("user:1").value().failures, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaMigrations, ::testing::ValuesIn(allBackends()),
                         backendName);

}  // namespace
