// The store as the app uses it: batched writes on its own thread, what is still in memory
// seen by readers, restarts, a full disk, the query for scripts, and the recorder feeding it
// from the control's signals.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/global.h"
#include "control/control_signals.h"
#include "diagnostic_lines.h"
#include "history/history_database.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "history_fixture.h"

namespace polarune::app::history {
namespace {

class HistoryStoreTest : public ::testing::Test {
 protected:
  std::string path() const { return dir_.filePath("history.sqlite").toStdString(); }
  StoreOptions options() {
    StoreOptions o;
    o.path = path();
    o.flushPeriod = std::chrono::hours(1);  // only flush() and shut-down write
    // Reads the fixture's clock at each call, so a test moves the store's time by assigning
    // `clock_`. That member is atomic because the store has a thread of its own.
    o.nowMs = [this] { return clock_.load(); };
    return o;
  }
  // The file is opened in the background; tests that look into it with their own connection wait
  // here first, so that the file and its tables exist.
  static void waitReady(const HistoryStore& store) {
    while (!store.ready()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Counts through a separate connection, which sees committed rows only, not samples still held
  // in memory.
  std::int64_t rowsInFile() const { return scalar(path(), "SELECT count(*) FROM samples"); }

  QTemporaryDir dir_;
  std::atomic<std::int64_t> clock_{kStart};
};

TEST_F(HistoryStoreTest, TicksGatherInMemoryUntilOneTransactionWritesThem) {
  HistoryStore store(options());
  waitReady(store);
  for (int i = 0; i < 50; ++i) store.record(connectedSample(kStart + i * 1500, 40 + i, 30));
  store.addEvent("connect", "Polarune-X1");

  EXPECT_EQ(rowsInFile(), 0);
  EXPECT_EQ(store.transactions(), 0);
  // Readers see the samples still in memory, once each, in every tier.
  EXPECT_EQ(store.rows(Tier::Raw, 0, kStart + kHourMs).size(), 50u);
  const auto tens = store.rows(Tier::TenSeconds, 0, kStart + kHourMs);
  // `kStart` is on a whole minute, so the spans start there too. The first holds the samples from
  // 0 to 9000 ms, which makes 7; the last, from 70'000 ms, holds those at 70'500, 72'000 and
  // 73'500.
  ASSERT_EQ(tens.size(), 8u);  // 75 s of samples in 10-second spans
  EXPECT_EQ(tens.front().count, 7);
  EXPECT_EQ(store.events(0, kStart + kHourMs).size(), 1u);

  ASSERT_TRUE(store.flush());
  // The samples and the event share one transaction.
  EXPECT_EQ(store.transactions(), 1);
  EXPECT_EQ(rowsInFile(), 50);
  EXPECT_EQ(store.rows(Tier::Raw, 0, kStart + kHourMs).size(), 50u);
  const auto after = store.rows(Tier::TenSeconds, 0, kStart + kHourMs);
  ASSERT_EQ(after.size(), tens.size());
  EXPECT_EQ(after.back().count, tens.back().count);
  EXPECT_EQ(after.back()[Metric::Cpu]->max, 89);

  // Half of a span in the file, half in memory: still one row, counted once.
  store.record(connectedSample(kStart + 50 * 1500, 90, 30));
  // The new sample at 75'000 ms still belongs to the last span, whose count goes from 3 to 4.
  const auto mixed = store.rows(Tier::TenSeconds, 0, kStart + kHourMs);
  EXPECT_EQ(mixed.size(), tens.size());
  EXPECT_EQ(mixed.back().count, tens.back().count + 1);
}

TEST_F(HistoryStoreTest, RowsSurviveARestartAndEarlierTimesAreDropped) {
  {
    HistoryStore store(options());
    // Recorded without waiting for the file to open: early samples must be kept until they can be
    // written.
    for (int i = 0; i < 10; ++i) store.record(connectedSample(kStart + i * 1500, 40, 30));
  }  // shut-down writes what was in memory
  HistoryStore again(options());
  waitReady(again);
  EXPECT_EQ(again.rows(Tier::Raw, 0, kStart + kHourMs).size(), 10u);
  // This store never recorded a sample itself, so the limit has to come from the newest time in
  // the file, 9 * 1500 ms after `kStart`. The sample at 3 * 1500 is dropped and the one at 10 *
  // 1500 makes row 11.
  again.record(connectedSample(kStart + 3 * 1500, 99, 99));  // the clock went back
  again.record(connectedSample(kStart + 10 * 1500, 41, 30));
  ASSERT_TRUE(again.flush());
  EXPECT_EQ(rowsInFile(), 11);
  EXPECT_EQ(scalar(path(), "SELECT count(*) FROM samples WHERE cpu = 99"), 0);
}

TEST_F(HistoryStoreTest, FullDiskStopsWritesWithOneLineAndKeepsTheSamples) {
  StoreOptions o = options();
  // A small page limit makes the database run full without filling a real disk.
  o.maxPageCount = 24;
  HistoryStore store(o);
  waitReady(store);
  ::testing::internal::CaptureStdout();
  std::int64_t t = kStart;
  bool full = false;
  for (int round = 0; round < 100 && !full; ++round) {
    // Time runs on across rounds, since a sample not newer than the last would be dropped and the
    // file would stop growing.
    for (int i = 0; i < 200; ++i) store.record(connectedSample(t += 1500, 40.5 + i, 30.25));
    full = !store.flush();
  }
  ASSERT_TRUE(full);
  const std::size_t waiting = store.pendingSamples();
  EXPECT_GT(waiting, 0u);
  store.record(connectedSample(t += 1500, 40, 30));
  EXPECT_FALSE(store.flush());  // still full: tried again, no second line
  EXPECT_EQ(store.pendingSamples(), waiting + 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(test::isOneLineSaying(out, {"disk is full"}));
}

TEST_F(HistoryStoreTest, SinceReadsTheFinestTierCoveringEachTime) {
  {
    auto db = HistoryDatabase::open({path()});
    std::vector<Sample> batch;
    for (std::int64_t t = kStart; t <= kStart + 3 * kHourMs; t += 1500) {
      batch.push_back(connectedSample(t, 40, 30));
    }
    // Writing also prunes: by this time raw samples remain for the last hour only, and older times
    // survive as folded rows. The scope closes this connection before the store opens the file.
    ASSERT_EQ(db->write(batch, {}, kStart + 3 * kHourMs), WriteResult::Written);
  }
  // Set to the last sample's time, so that ages counted from the clock match what the write above
  // pruned.
  clock_ = kStart + 3 * kHourMs;
  HistoryStore store(options());
  waitReady(store);
  const std::int64_t now = clock_;
  const auto points = store.since(Metric::Cpu, now - 2 * kHourMs, 100000);
  ASSERT_FALSE(points.empty());
  EXPECT_GT(points.front().first, now - 2 * kHourMs);
  for (std::size_t i = 1; i < points.size(); ++i) {
    ASSERT_LT(points[i - 1].first, points[i].first) << i;  // ascending, no doubles
  }
  // 10-second rows for the hour before the raw hour, then every raw sample.
  EXPECT_EQ(points[1].first - points[0].first, 10'000);
  EXPECT_EQ(points.back().first - points[points.size() - 2].first, 1500);
  EXPECT_EQ(points.back().first, now);
  // One hour of 10-second rows is 360 and one hour of samples at 1.5 s is 2400; the tolerance
  // covers the borders between and around them.
  EXPECT_NEAR(static_cast<double>(points.size()), 360 + 2400, 3);

  // A limit keeps the newest points and drops the oldest.
  const auto newest = store.since(Metric::Cpu, now - 2 * kHourMs, 5);
  ASSERT_EQ(newest.size(), 5u);
  EXPECT_EQ(newest.back().first, now);
  // The start is exclusive: there is a water reading at exactly `now`, yet it is not returned.
  EXPECT_TRUE(store.since(Metric::Water, now, 10).empty());
}

TEST_F(HistoryStoreTest, RecorderStoresOneSamplePerTickWithTheCoolersReadingsOnlyWhenThere) {
  Global& g = Global::instance();
  g.reset();
  HistoryStore store(options());
  HistoryRecorder recorder(store);
  ControlSignals& control = ControlSignals::instance();
  // Set before any step, so the values are there even with no cooler. Rows without readings then
  // prove that the recorder left them out.
  g.fan.hotTemp = 31;
  g.fan.waterPower = 70;

  struct Step {
    const char* name;
    std::function<void()> before;
    bool connected;
    bool readings;
  };
  // Steps run in order on shared state: the third is still connected through the name set in the
  // second, and the last clears it while the old readings remain in `g.fan`.
  const std::vector<Step> steps = {
      {"no cooler", [] {}, false, false},
      {"connected, no frame yet", [&] { g.blueConnectName = "Polarune-X1"; }, true, false},
      {"after a status frame",
       [&] {
         g.fan.mode = 1;
         control.frameRead.publish(FrameRead{192});
       },
       true, true},
      {"watchdog dropped the link",
       [&] {
         g.blueConnectName.clear();
         control.watchdogDrop.publish(WatchdogDrop{"Polarune-X1"});
       },
       false, false},
  };
  std::int64_t t = kStart;
  for (const Step& s : steps) {
    s.before();
    // Each tick needs a later time than the one before, or the store would drop its sample.
    clock_ = t += 1500;
    control.tick.publish(LoopTick{55.5});
  }
  const auto rows = store.rows(Tier::Raw, 0, t + 1);
  ASSERT_EQ(rows.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    EXPECT_EQ(rows[i][Metric::Cpu]->avg, 55.5);
    EXPECT_EQ(rows[i].connected, steps[i].connected);
    EXPECT_EQ(rows[i][Metric::Water].has_value(), steps[i].readings);
    EXPECT_EQ(rows[i][Metric::Pump].has_value(), steps[i].readings);
    if (steps[i].readings) {
      EXPECT_EQ(rows[i][Metric::Water]->avg, 31);
    }
  }
  // The first frame, with mode 1, left no mode event; this one changes the mode to 2 and does.
  g.fan.mode = 2;
  g.blueConnectName = "Polarune-X1";
  control.frameRead.publish(FrameRead{192});
  control.autoCommandSent.publish(AutoCommandSent{1, 5, 60, 40, "ab"});
  control.autoCommandSent.publish(AutoCommandSent{1, 5, 60, 40, "ab"});  // repeated: no row
  std::vector<std::string> kinds;
  for (const Event& e : store.events(0, t + 10'000)) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"watchdog", "mode", "auto_command"}));
  g.reset();
}

}  // namespace
}  // namespace polarune::app::history
