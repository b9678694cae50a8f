// A link that drops and comes back (the cooler falls silent long enough for the watchdog and
// the reconnect happens while it is still silent, so the frame with its firmware numbers is
// lost): the readings after the reconnect are what the first connection gave, and a reading
// the program does not have is stored as NULL, never as 0.
#include "program_run.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <vector>

namespace polarune::testing {
namespace {

using namespace std::chrono_literals;

std::vector<std::int64_t> column(const std::filesystem::path& file, const char* sql) {
  std::vector<std::int64_t> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK) {
      while (sqlite3_step(q) == SQLITE_ROW) out.push_back(sqlite3_column_int64(q, 0));
    }
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return out;
}

TEST(ReconnectRun, ReadingsComeBackAndUnknownOnesAreNeverZero) {
  // Talks 12 s, silent 25 s, talks again: the watchdog drops the link about 15 s into the
  // silence and auto-connect is back 5 s later, before the cooler talks again.
  ProgramRun run(
      R"({"cpuTemperature": 45, "coolers": [{"name": "Cooler-F", "id": "AA:BB:CC:DD:EE:41",
          "generation": 3, "mode": 4, "flap": {"silentAfterSeconds": 12, "backAfterSeconds": 25}}]})",
      R"({"blueAutoConnect":true,"blueAutoConnectName":"Cooler-F","langCode":"zh"})");
  ASSERT_TRUE(run.waitUntil([](const auto& l) { return countOf(l, "disconnect...") > 0; }, 60s))
      << run.errors();
  // The first frames of the new link bring the start-up queries again.
  EXPECT_TRUE(
      run.waitUntil([](const auto& l) { return countOf(l, "log   info  cmd 830000") >= 2; }, 40s));
  // Some seconds of frames on the new link.
  const auto end = std::chrono::steady_clock::now() + 8s;
  run.waitUntil([&](const auto&) { return std::chrono::steady_clock::now() >= end; }, 20s);
  ASSERT_EQ(run.stop(), 0) << run.errors();

  const auto file = run.stateDir() / "polarune" / "history.sqlite";
  const auto connects = column(file, "SELECT t FROM events WHERE kind = 'connect' ORDER BY t");
  ASSERT_GE(connects.size(), 2u);
  const std::string after = std::to_string(connects[1]);
  for (const char* metric : {"water", "ambient"}) {
    SCOPED_TRACE(metric);
    const std::string m(metric);
    EXPECT_TRUE(column(file, ("SELECT t FROM samples WHERE " + m + " = 0").c_str()).empty());
    EXPECT_FALSE(column(file, ("SELECT t FROM samples WHERE connected = 1 AND t > " + after +
                               " AND " + m + " > 0")
                                  .c_str())
                     .empty())
        << "no reading after the reconnect";
  }
}

}  // namespace
}  // namespace polarune::testing
