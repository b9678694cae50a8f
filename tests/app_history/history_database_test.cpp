// The history file: tiers and pruning over a simulated month, absent readings, clocks set
// back, bad files moved aside, a full disk.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "diagnostic_lines.h"
#include "history/history_database.h"
#include "history_fixture.h"

namespace polarune::app::history {
namespace {

constexpr std::int64_t kStep = 30'000;  // one sample per 30 s keeps the month quick

class HistoryDatabaseTest : public ::testing::Test {
 protected:
  std::string path() const { return dir_.filePath("history.sqlite").toStdString(); }
  QTemporaryDir dir_;
};

TEST_F(HistoryDatabaseTest, SimulatedMonthKeepsEachTierForItsSpan) {
  auto db = HistoryDatabase::open({path()});
  ASSERT_TRUE(db);
  ASSERT_EQ(db->write({}, {Event{kStart, "connect", "X1", {}}}, kStart), WriteResult::Written);
  const std::int64_t days = 31;
  const std::int64_t count = days * kDayMs / kStep;
  std::vector<Sample> batch;
  std::int64_t now = kStart;
  for (std::int64_t i = 0; i < count; ++i) {
    now = kStart + i * kStep;
    // Two samples per minute, 40 then 41 or 42 then 43: every minute spans exactly 1 degree.
    batch.push_back(connectedSample(now, 40.0 + static_cast<double>(i % 4), 30));
    if (batch.size() == 30) {  // a quarter of an hour per transaction
      ASSERT_EQ(db->write(batch, {}, now), WriteResult::Written);
      batch.clear();
    }
  }
  ASSERT_EQ(db->write(batch, {Event{now, "watchdog", "X1", {}}}, now), WriteResult::Written);

  struct Case {
    const char* table;
    std::int64_t keep;
    std::int64_t width;
  };
  for (const Case& c : {Case{"samples", kHourMs, kStep}, Case{"agg_10s", kDayMs, 10'000},
                        Case{"agg_1m", 30 * kDayMs, 60'000}}) {
    SCOPED_TRACE(c.table);
    const std::string t(c.table);
    const std::int64_t oldest = scalar(path(), "SELECT min(t) FROM " + t);
    EXPECT_GE(oldest, now - c.keep);            // nothing older than the tier keeps
    EXPECT_LT(oldest, now - c.keep + c.width);  // and nothing younger pruned
    EXPECT_EQ(scalar(path(), "SELECT max(t) FROM " + t) / c.width, now / c.width);
  }
  EXPECT_EQ(scalar(path(), "SELECT count(*) FROM agg_1m"), 30 * 24 * 60);
  // Every minute row folds its two samples: n 2, one degree from min to max, the mean between.
  EXPECT_EQ(scalar(path(),
                   "SELECT count(*) FROM agg_1m WHERE n != 2 OR cpu_max - cpu_min != 1 "
                   "OR cpu_avg != (cpu_min + cpu_max) / 2 OR water_avg != 30 OR mode != 1"),
            0);
  // Events older than a month are gone, the recent one stays.
  EXPECT_EQ(scalar(path(), "SELECT count(*) FROM events WHERE kind = 'connect'"), 0);
  EXPECT_EQ(scalar(path(), "SELECT count(*) FROM events WHERE kind = 'watchdog'"), 1);
  const auto minutes = db->rows(Tier::OneMinute, now - 10 * 60'000, now + 1);
  ASSERT_EQ(minutes.size(), 10u);
  ASSERT_TRUE(minutes.front()[Metric::Cpu]);
  EXPECT_EQ(minutes.front()[Metric::Cpu]->max - minutes.front()[Metric::Cpu]->min, 1);
}

TEST_F(HistoryDatabaseTest, AbsentReadingsStayAbsentInEveryTier) {
  auto db = HistoryDatabase::open({path()});
  ASSERT_TRUE(db);
  Sample off;  // no cooler: only the CPU reading
  off.timeMs = kStart;
  off[Metric::Cpu] = 50;
  Sample on = connectedSample(kStart + 1500, 52, 0);  // a water reading of 0 is a reading
  ASSERT_EQ(db->write({off, on}, {}, on.timeMs), WriteResult::Written);

  EXPECT_EQ(scalar(path(), "SELECT count(*) FROM samples WHERE water IS NULL"), 1);
  EXPECT_EQ(scalar(path(), "SELECT count(*) FROM samples WHERE water = 0"), 1);
  const auto raw = db->rows(Tier::Raw, kStart, kStart + 2000);
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_FALSE(raw[0][Metric::Water]);
  EXPECT_FALSE(raw[0].connected);
  EXPECT_TRUE(raw[1][Metric::Water]);
  for (Tier tier : {Tier::TenSeconds, Tier::OneMinute}) {
    const auto rows = db->rows(tier, kStart - 60'000, kStart + 60'000);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(rows[0][Metric::Water]);
    EXPECT_EQ(rows[0][Metric::Water]->max, 0);  // the absent reading did not count as 0 ...
    EXPECT_EQ(rows[0][Metric::Cpu]->avg, 51);   // ... while both CPU readings did
  }
}

TEST_F(HistoryDatabaseTest, ClockSetBackLeavesAGapAcrossRestarts) {
  {
    auto db = HistoryDatabase::open({path()});
    ASSERT_TRUE(db);
    ASSERT_EQ(db->write({connectedSample(kStart, 40, 30), connectedSample(kStart + 1500, 41, 30)},
                        {}, kStart + 1500),
              WriteResult::Written);
    // The clock jumped back an hour, then a doubled time, then time moved past again.
    ASSERT_EQ(
        db->write({connectedSample(kStart - kHourMs, 1, 1), connectedSample(kStart + 1500, 2, 2),
                   connectedSample(kStart + 3000, 42, 30)},
                  {}, kStart + 3000),
        WriteResult::Written);
  }
  auto reopened = HistoryDatabase::open({path()});
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->newestTime(), kStart + 3000);
  ASSERT_EQ(reopened->write({connectedSample(kStart + 2999, 9, 9)}, {}, kStart + 3000),
            WriteResult::Written);
  const auto rows = reopened->rows(Tier::Raw, 0, kStart + kHourMs);
  std::vector<double> cpu;
  for (const Row& r : rows) cpu.push_back(r[Metric::Cpu]->avg);
  EXPECT_EQ(cpu, (std::vector<double>{40, 41, 42}));
}

TEST_F(HistoryDatabaseTest, BadFileIsMovedAsideAndAFreshOneStarted) {
  struct Case {
    const char* name;
    const char* asideTag;
    std::function<std::shared_ptr<void>(const std::string&)> spoil;
  };
  const std::vector<Case> cases = {
      {"not a database", "broken",
       [](const std::string& p) {
         QFile f(QString::fromStdString(p));
         f.open(QIODevice::WriteOnly);
         f.write(QByteArray(8192, 'x'));
         return std::shared_ptr<void>();
       }},
      {"damaged pages", "broken",
       [](const std::string& p) {
         {
           auto db = HistoryDatabase::open({p});
           std::vector<Sample> many;
           for (int i = 0; i < 3000; ++i)
             many.push_back(connectedSample(kStart + i * 1500, 40, 30));
           db->write(many, {}, kStart + 3000 * 1500);
         }
         QFile::remove(QString::fromStdString(p) + "-wal");
         QFile f(QString::fromStdString(p));
         f.open(QIODevice::ReadWrite);
         f.seek(4096 * 2);  // past the header, into the tables
         f.write(QByteArray(4096 * 4, '\x7f'));
         return std::shared_ptr<void>();
       }},
      {"locked by another process", "locked",
       [](const std::string& p) {
         auto holder = std::make_shared<SqliteDb>(p, false);
         holder->exec(
             "PRAGMA locking_mode=EXCLUSIVE; CREATE TABLE t(a); BEGIN EXCLUSIVE; "
             "INSERT INTO t VALUES (1);");
         return std::shared_ptr<void>(holder);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const std::string p = dir.filePath("history.sqlite").toStdString();
    auto held = c.spoil(p);
    ::testing::internal::CaptureStdout();
    auto db = HistoryDatabase::open({p});
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(db);
    EXPECT_NE(db->movedAside().find(std::string(".") + c.asideTag + "-"), std::string::npos);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(db->movedAside())));
    EXPECT_TRUE(test::isOneLineSaying(out, {"moved aside to " + db->movedAside()}));
    ASSERT_EQ(db->write({connectedSample(kStart, 40, 30)}, {}, kStart), WriteResult::Written);
    EXPECT_EQ(db->rows(Tier::Raw, 0, kStart + 1).size(), 1u);
  }
}

TEST_F(HistoryDatabaseTest, FullDiskWritesNothingAndKeepsWhatWasThere) {
  auto db = HistoryDatabase::open({path(), 24});
  ASSERT_TRUE(db);
  std::int64_t t = kStart;
  WriteResult result = WriteResult::Written;
  std::int64_t lastGood = 0;
  for (int round = 0; round < 200 && result == WriteResult::Written; ++round) {
    std::vector<Sample> batch;
    for (int i = 0; i < 100; ++i) batch.push_back(connectedSample(t += 1500, 40.25 + i, 30.5));
    result = db->write(batch, {}, t);
    if (result == WriteResult::Written) lastGood = t;
  }
  ASSERT_EQ(result, WriteResult::DiskFull);
  EXPECT_EQ(db->newestTime(), lastGood);
  EXPECT_EQ(scalar(path(), "SELECT max(t) FROM samples"), lastGood);
  SqliteDb check(path(), true);
  SqliteStmt q(check, "PRAGMA quick_check");
  ASSERT_TRUE(q.step());
  EXPECT_EQ(q.text(0), "ok");

  // The write's statements are kept, and the failed one stopped half run: a sample small
  // enough for the room left is still written, and read back.
  const std::int64_t next = lastGood + 1500;
  EXPECT_EQ(db->write({connectedSample(next, 41.0, 30.5)}, {}, next), WriteResult::Written);
  EXPECT_EQ(db->newestTime(), next);
  EXPECT_EQ(scalar(path(), "SELECT max(t) FROM samples"), next);
}

}  // namespace
}  // namespace polarune::app::history
