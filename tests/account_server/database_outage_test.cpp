// The PostgreSQL server going away under a running account server: requests get the
// envelope with code 500 and a message, the account server keeps running, and it carries
// on once the database is back.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <future>
#include <thread>

#include "postgres_cluster.h"
#include "server_process.h"

using json = nlohmann::ordered_json;

namespace {

void expectDatabaseFault(const ApiReply& r) {
  EXPECT_EQ(r.httpStatus, 200);
  EXPECT_EQ(codeOf(r), 500) << r.body;
  EXPECT_TRUE(r.body["data"].is_null());
  EXPECT_NE(r.body.value("msg", "").find("database"), std::string::npos) << r.body;
}

TEST(DatabaseOutage, ConnectionsEndedMidRequestGiveAnErrorThenTheServerReconnects) {
  SKIP_UNLESS_BACKEND(Backend::Postgres);
  PostgresCluster& cluster = *PostgresCluster::shared();
  ServerProcess server(Backend::Postgres);
  const std::string token = server.registerAndLogin("pia", "pia@example.com", "", "pw");
  const json before = {{"langCode", "en"}};
  ASSERT_EQ(codeOf(server.post("/m/api/upload_config", withCommonFields(before), token)), 0);

  // Hold the settings row from another session, so the next upload waits inside the
  // database; then end the account server's connections while it waits.
  PGconn* holder = PQconnectdb(server.database().c_str());
  ASSERT_EQ(PQstatus(holder), CONNECTION_OK) << PQerrorMessage(holder);
  PQclear(PQexec(holder, "BEGIN"));
  PGresult* locked = PQexec(holder, "SELECT 1 FROM configs FOR UPDATE");
  ASSERT_EQ(PQresultStatus(locked), PGRES_TUPLES_OK);
  PQclear(locked);
  auto upload = std::async(std::launch::async, [&] {
    return server.post("/m/api/upload_config", withCommonFields({{"langCode", "zh"}}), token);
  });
  const std::string waiting =
      "SELECT count(*) FROM pg_stat_activity WHERE application_name = "
      "'polarune-account-server' AND wait_event_type = 'Lock'";
  for (int i = 0; i < 600 && cluster.run(server.database(), waiting) == "0"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(cluster.run(server.database(), waiting), "1");
  cluster.run(server.database(),
              "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
              "WHERE application_name = 'polarune-account-server'");
  expectDatabaseFault(upload.get());
  PQclear(PQexec(holder, "ROLLBACK"));
  PQfinish(holder);

  // The next request gets a fresh connection; the interrupted upload changed nothing.
  auto down = server.post("/m/api/download_config", withCommonFields({}), token);
  ASSERT_EQ(codeOf(down), 0) << down.body;
  EXPECT_EQ(json::parse(down.body["data"].get<std::string>()), before);
}

TEST(DatabaseOutage, AStoppedDatabaseGivesAnErrorUntilItIsBack) {
  SKIP_UNLESS_BACKEND(Backend::Postgres);
  PostgresCluster& cluster = *PostgresCluster::shared();
  ServerProcess server(Backend::Postgres);
  const std::string token = server.registerAndLogin("quinn", "quinn@example.com", "", "pw");

  cluster.stop();
  for (const char* path : {"/m/api/user_info", "/m/api/download_config", "/m/api/login"}) {
    SCOPED_TRACE(path);
    expectDatabaseFault(
        server.post(path, withCommonFields({{"username", "quinn"}, {"password", "pw"}}), token));
  }
  // Pictures need no database.
  EXPECT_EQ(codeOf(server.post("/m/api/swiper_images", withCommonFields({}))), 0);
  cluster.start();

  auto info = server.post("/m/api/user_info", withCommonFields({}), token);
  EXPECT_EQ(codeOf(info), 0) << info.body;
  auto login =
      server.post("/m/api/login", withCommonFields({{"username", "quinn"}, {"password", "pw"}}));
  EXPECT_EQ(codeOf(login), 0) << login.body;
}

}  // namespace
