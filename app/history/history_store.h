#pragma once
// The history as the rest of the app sees it. record() and addEvent() only append to memory
// (a tick costs no disk write); a writer thread of its own writes what gathered in one
// transaction at most once per flush period (15 s), so the control never waits for the disk.
// Reads (chart, export, scripting query) use a second connection on the caller's thread and
// see what is still waiting in memory as well.
//
// Faults: a bad file is moved aside when opened (HistoryDatabase::open); a full disk stops
// the writes with one line and the batch is tried again after a pause (memory keeps at most
// an hour of samples meanwhile); times that do not advance past the newest recorded sample
// (a clock set back) are dropped, so rows are never out of order or doubled.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/subscription.h"
#include "history/history_types.h"

namespace polarune::app::history {

class SqliteDb;

struct StoreOptions {
  std::string path;  // the file, e.g. $XDG_STATE_HOME/polarune/history.sqlite
  std::chrono::milliseconds flushPeriod{15000};
  // After a full disk or a busy file, how long before the next try.
  std::chrono::milliseconds retryPeriod{60000};
  // UTC milliseconds; the system clock unless a test sets its own.
  std::function<std::int64_t()> nowMs;
  std::int64_t maxPageCount = 0;  // tests: a small limit stands for a full disk
};

class HistoryStore {
 public:
  explicit HistoryStore(StoreOptions options);
  // Writes what is still in memory, then stops the writer.
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  std::int64_t now() const { return options_.nowMs(); }
  // Keeps the sample for the next batch (dropped when its time is not after the last one).
  void record(const Sample& sample);
  // Each kept sample, on the recording thread (the UI thread), for live views.
  Broadcast<Sample> recorded;
  // An event at the current time (never before the last recorded time).
  void addEvent(std::string kind, std::string text, std::optional<double> value = std::nullopt);
  // Each kept event as stored, on the thread that added it (the UI thread), for live views.
  Broadcast<Event> eventAdded;

  // Writes now and waits for the writer (export, shut-down, tests). False when the batch
  // could not be written (it stays queued).
  bool flush();

  // Rows of the tier in [fromMs, toMs), including what is still in memory (raw samples
  // only; the tiers learn them at the next write).
  std::vector<Row> rows(Tier tier, std::int64_t fromMs, std::int64_t toMs);
  std::vector<Event> events(std::int64_t fromMs, std::int64_t toMs);
  // The readings of one metric after sinceMs, oldest first, at most `max` of them (the
  // newest ones when there are more): raw samples for the last hour, then the finest tier
  // that still covers older times. Absent readings are left out.
  std::vector<std::pair<std::int64_t, double>> since(Metric metric, std::int64_t sinceMs,
                                                     std::size_t max);

  const std::string& path() const { return options_.path; }
  // Whether the file could be opened (false until the writer has opened it).
  bool ready() const;
  // Transactions written so far.
  int transactions() const;
  // Samples and events waiting in memory.
  std::size_t pendingSamples() const;

 private:
  void run();
  SqliteDb* reader();

  StoreOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable flushed_;
  std::vector<Sample> samples_;
  std::vector<Sample> inFlight_;  // the batch being written
  std::vector<Event> events_;
  std::int64_t lastTime_ = 0;
  bool stop_ = false;
  bool dead_ = false;  // no file could be opened: nothing is kept
  bool writerGone_ = false;
  std::uint64_t flushTicket_ = 0;
  std::uint64_t flushDone_ = 0;
  bool lastFlushOk_ = true;
  bool ready_ = false;
  bool opened_ = false;  // the writer's first open is done (well or not)
  int transactions_ = 0;
  std::unique_ptr<SqliteDb> reader_;
  std::thread writer_;
};

}  // namespace polarune::app::history
