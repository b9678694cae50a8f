/*
 * Builds one history file of simulated readings on first use and shares it with later callers in
 * the same process. The readings depend only on the tick's time and index, so every run stores the
 * same month. They are written in hourly batches, followed by a single connect event, and the file
 * can then be measured together with its side files.
 */
#include "month_store.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "history/history_database.h"

namespace polarune::bench {

using namespace app::history;

namespace {
constexpr std::int64_t kTick = 1500;
}

Sample simulatedSample(std::int64_t t, std::int64_t i) {
  Sample s;
  s.timeMs = t;
  // A full wave takes about 2513 ticks (2π × 400), roughly 63 minutes. The CPU reading therefore
  // stays between 25 and 66.5.
  const double wave = std::sin(static_cast<double>(i) / 400.0);
  s[Metric::Cpu] = 45.0 + 20.0 * wave + static_cast<double>(i % 7) * 0.25;
  s[Metric::Water] = std::round(30.0 + 3.0 * wave);
  s[Metric::Ambient] = 26;
  s[Metric::PlateLeft] = std::round(15.0 + 4.0 * wave);
  s[Metric::PlateRight] = std::round(16.0 + 4.0 * wave);
  s[Metric::Pump] = std::round(60.0 + 30.0 * wave);
  s[Metric::Fan] = std::round(40.0 + 30.0 * wave);
  s.mode = 4;
  s.connected = true;
  return s;
}

const MonthStore& monthStore() {
  static QTemporaryDir* dir = new QTemporaryDir;
  static MonthStore made = [] {
    MonthStore m;
    m.path = dir->filePath("history.sqlite").toStdString();
    auto db = HistoryDatabase::open({m.path});
    const std::int64_t start = 1'780'000'000'000;
    // 30 days of 86,400,000 ms at 1500 ms a tick give 1,728,000 samples.
    const std::int64_t count = 30 * kDayMs / kTick;
    std::vector<Sample> batch;
    // An hour per transaction: the same rows as 15-second batches, made in less time.
    for (std::int64_t i = 0; i < count; ++i) {
      m.endMs = start + i * kTick;
      batch.push_back(simulatedSample(m.endMs, i));
      if (batch.size() == static_cast<std::size_t>(kHourMs / kTick)) {
        db->write(batch, {}, m.endMs);
        batch.clear();
      }
    }
    // The count divides into 720 full batches of 2400, so the batch is empty here and this write
    // adds just the event. It would also store a remainder if the count changed.
    db->write(batch, {Event{m.endMs, "connect", "Polarune-X1", {}}}, m.endMs);
    return m;
  }();
  return made;
}

std::int64_t storeBytes(const std::string& path) {
  std::int64_t bytes = 0;
  for (const char* side : {"", "-wal", "-shm"}) {
    // QFileInfo gives size 0 for a file that does not exist, so an absent side file adds nothing.
    bytes += QFileInfo(QString::fromStdString(path + side)).size();
  }
  return bytes;
}

}  // namespace polarune::bench
