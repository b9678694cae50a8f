// Folding rows into shown points, the ranges, and the CSV export with and without the window.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/storage_manager.h"
#include "history/history_csv.h"
#include "history/history_rows.h"
#include "history/history_service.h"
#include "history_fixture.h"

namespace polarune::app::history {
namespace {

// Sets the CPU alone, so the other metrics stay absent; the CSV test relies on this for its empty
// water and pump cells.
Row row(std::int64_t t, int count, std::optional<Stat> cpu) {
  Row r;
  r.timeMs = t;
  r.count = count;
  r[Metric::Cpu] = cpu;
  return r;
}

TEST(HistoryFoldTest, SpansFoldMinMaxAndAWeightedMean) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::int64_t width;
    std::vector<std::int64_t> times;
    std::vector<std::optional<Stat>> cpu;
  };
  // A span starts at a multiple of the width, so the row at 90'000 falls into the one at 60'000.
  // Its mean weighs each row by its count: (20 * 3 + 40 * 1) / 4 = 25, where a plain mean would
  // give 30.
  const std::vector<Case> cases = {
      {"one span, weighted by samples",
       {row(60'000, 3, Stat{10, 20, 30}), row(90'000, 1, Stat{5, 40, 50})},
       60'000,
       {60'000},
       {Stat{5, 25, 50}}},
      {"absent readings do not pull the mean",
       {row(0, 1, std::nullopt), row(1'000, 1, Stat{7, 7, 7})},
       10'000,
       {0},
       {Stat{7, 7, 7}}},
      {"a gap leaves no point",
       {row(0, 1, Stat{1, 1, 1}), row(50'000, 1, Stat{2, 2, 2})},
       10'000,
       {0, 50'000},
       {Stat{1, 1, 1}, Stat{2, 2, 2}}},
      {"only absent readings stay absent", {row(0, 2, std::nullopt)}, 10'000, {0}, {std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = fold(c.rows, c.width);
    ASSERT_EQ(out.size(), c.times.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].timeMs, c.times[i]);
      // Both sides must agree on absence before either is dereferenced, hence an assertion that
      // ends the test here.
      ASSERT_EQ(out[i][Metric::Cpu].has_value(), c.cpu[i].has_value());
      if (!c.cpu[i]) continue;
      EXPECT_DOUBLE_EQ(out[i][Metric::Cpu]->min, c.cpu[i]->min);
      EXPECT_DOUBLE_EQ(out[i][Metric::Cpu]->avg, c.cpu[i]->avg);
      EXPECT_DOUBLE_EQ(out[i][Metric::Cpu]->max, c.cpu[i]->max);
    }
  }
}

TEST(HistoryCsvTest, IsoTimesUnitsInTheHeaderEmptyCellsForAbsentReadings) {
  RangeData raw;
  raw.rows = {rowOf(connectedSample(kStart, 41.5, 30)), row(kStart + 1500, 1, Stat{42, 42, 42})};
  EXPECT_EQ(csvText(raw, {Metric::Cpu, Metric::Water, Metric::Pump}),
            "time (UTC),cpu (°C),water (°C),pump (%)\n"
            "2026-05-28T20:26:00.000Z,41.50,30.00,60.00\n"
            "2026-05-28T20:26:01.500Z,42.00,,\n");
  RangeData folded = raw;
  // The flag adds the min and max columns; without it a row prints its mean alone, which for a
  // single sample is the reading itself.
  folded.aggregated = true;
  folded.rows = {row(kStart, 2, Stat{40, 41.25, 43})};
  EXPECT_EQ(csvText(folded, {Metric::Cpu}),
            "time (UTC),cpu (°C),cpu min (°C),cpu max (°C)\n"
            "2026-05-28T20:26:00.000Z,41.25,40.00,43.00\n");
}

TEST(HistoryCsvTest, ExportByNameWritesTheRangeOrSaysWhyNot) {
  QTemporaryDir dir;
  StorageOptions prefs;
  prefs.iniPath = dir.filePath("prefs.ini").toStdString();
  prefs.useKeyring = false;
  StorageManager::init([] {}, prefs);
  HistoryService& service = HistoryService::instance();
  StoreOptions o;
  o.path = dir.filePath("history.sqlite").toStdString();
  std::int64_t now = kStart + kHourMs;
  // The callback refers to a local, while the service is a singleton that outlasts the test, so
  // `now` must stay alive for as long as the service may ask the time.
  o.nowMs = [&now] { return now; };
  service.start(o);
  ASSERT_TRUE(service.store());
  // CPU readings 40 to 43 at one-second steps, the last exactly at `now`. Nothing is flushed here,
  // so the export below has to find the samples whether or not they have reached the file.
  for (int i = 0; i < 4; ++i)
    service.store()->record(connectedSample(now - 3000 + i * 1000, 40 + i, 30));

  const std::string file = dir.filePath("out.csv").toStdString();
  std::string error;
  ASSERT_TRUE(service.exportCsv("5m", {"cpu", "fan"}, file, &error)) << error;
  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  ASSERT_EQ(lines.size(), 6);  // header, 4 samples, the final newline
  EXPECT_EQ(lines[0], "time (UTC),cpu (°C),fan (%)");
  EXPECT_TRUE(lines[4].endsWith(",43.00,40.00"));

  struct Bad {
    std::string range;
    std::vector<std::string> metrics;
    std::string path;
    std::string why;
  };
  // The first two rows name a writable file, so they can fail just for the range or the series;
  // the third has valid arguments and a folder that does not exist.
  for (const Bad& b : {Bad{"2h", {}, file, "unknown range: 2h"},
                       Bad{"1h", {"cpu", "watts"}, file, "unknown series: watts"},
                       Bad{"1h", {}, dir.filePath("no/such/dir/x.csv").toStdString(), ""}}) {
    SCOPED_TRACE(b.range + " " + b.path);
    // Without this, the message of the row before would satisfy the check that an error was given.
    error.clear();
    EXPECT_FALSE(service.exportCsv(b.range, b.metrics, b.path, &error));
    EXPECT_FALSE(error.empty());
    // A row without `why` needs some message, whatever its wording.
    if (!b.why.empty()) {
      EXPECT_EQ(error, b.why);
    }
  }
  // The start lies between the samples at -3000 and -2000 ms, which leaves three of the four.
  const auto points = service.since("cpu", now - 2500, 10);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points.back(), std::make_pair(now, 43.0));

  // The setting takes effect at the next `start`, which then leaves no store; exports must report
  // that instead of using the old one. It is switched back on below because it is stored outside
  // this service object.
  HistoryService::setEnabledSetting(false);
  service.start(o);
  EXPECT_FALSE(service.store());
  EXPECT_FALSE(service.exportCsv("5m", {}, file, &error));
  EXPECT_EQ(error, "history is off");
  HistoryService::setEnabledSetting(true);
  service.stop();
  StorageManager::close();
}

}  // namespace
}  // namespace polarune::app::history
