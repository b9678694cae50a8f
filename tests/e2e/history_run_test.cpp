// The whole program keeps its history: polarune against a simulated cooler in real time;
// the history file in the profile's state folder fills with the world's readings while the
// program runs (the periodic batch) and gets the rest when it quits.
#include "program_run.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <thread>

namespace polarune::testing {
namespace {

using namespace std::chrono_literals;

// One integer answer of `sql`, or -1 while the file or its tables are not there yet.
long long ask(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  long long answer = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW) {
      answer = sqlite3_column_int64(q, 0);
    }
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return answer;
}

TEST(HistoryRunTest, RowsAppearWithTheWorldsReadings) {
  ProgramRun run(
      R"({"cpuTemperature": 50, "coolers": [{"name": "Cooler-H", "id": "AA:BB:CC:DD:EE:41",
          "generation": 3, "mode": 4, "ambient": 27}]})",
      R"({"blueAutoConnect":true,"blueAutoConnectName":"Cooler-H","langCode":"zh"})");
  const auto file = run.stateDir() / "polarune" / "history.sqlite";
  const std::string withReadings =
      "SELECT count(*) FROM samples WHERE connected = 1 AND water IS NOT NULL";
  // The first batch is written within a flush period of the first readings.
  const auto end = std::chrono::steady_clock::now() + 90s;
  while (ask(file, withReadings) <= 0 && std::chrono::steady_clock::now() < end) {
    run.waitUntil([](const auto&) { return false; }, 500ms);
  }
  ASSERT_GT(ask(file, withReadings), 0) << run.errors();
  const long long beforeQuit = ask(file, "SELECT count(*) FROM samples");
  // A few more ticks, far fewer than a flush period: they are only in memory when it quits.
  run.waitUntil([](const auto&) { return false; }, 4s);
  EXPECT_EQ(run.stop(), 0) << run.errors();

  // Quitting wrote what was still in memory.
  EXPECT_GT(ask(file, "SELECT count(*) FROM samples"), beforeQuit);
  EXPECT_EQ(ask(file, "SELECT count(*) FROM samples WHERE cpu != 50"), 0);
  // Before the link, only the CPU reading; with it, the world's ambient temperature.
  EXPECT_GT(ask(file, "SELECT count(*) FROM samples WHERE connected = 0"), 0);
  EXPECT_EQ(ask(file, "SELECT count(*) FROM samples WHERE connected = 0 AND water IS NOT NULL"), 0);
  EXPECT_EQ(ask(file, "SELECT count(*) FROM samples WHERE ambient IS NOT NULL AND ambient != 27"),
            0);
  EXPECT_GT(ask(file, "SELECT count(*) FROM samples WHERE ambient = 27"), 0);
  EXPECT_EQ(ask(file, "SELECT count(*) FROM events WHERE kind = 'connect' AND text = 'Cooler-H'"),
            1);
  EXPECT_GT(ask(file, "SELECT count(*) FROM agg_10s WHERE cpu_avg = 50"), 0);
}

}  // namespace
}  // namespace polarune::testing
