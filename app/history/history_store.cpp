/*
 * Passes samples and events from the recording thread to a writer thread and joins file and memory
 * again when reading. One mutex guards the queues, flags and counters; it is released during disk
 * writes, so recording is not held up by them. A batch of samples moves from samples_ to inFlight_
 * and is cleared once written, or put back in front of the queue when it has to be tried again.
 * Row reads take the file first and then the memory, using the newest stored time to keep a sample
 * from showing twice.
 */
#include "history/history_store.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

#include "common/log_util.h"
#include "history/history_database.h"
#include "history/history_rows.h"
#include "history/sqlite_handle.h"

namespace polarune::app::history {

namespace {

// While the disk is full, memory keeps at most this much of the newest samples.
constexpr std::int64_t kBacklogMs = kHourMs;

// The limit counts back from the newest sample, not from the clock, so a pause in sampling does
// not empty the queue. With the newest at 5,000,000 ms, samples before 1,400,000 go.
void trimBacklog(std::vector<Sample>& samples) {
  if (samples.empty()) return;
  const std::int64_t oldest = samples.back().timeMs - kBacklogMs;
  std::erase_if(samples, [&](const Sample& s) { return s.timeMs < oldest; });
}

}  // namespace

HistoryStore::HistoryStore(StoreOptions options) : options_(std::move(options)) {
  if (!options_.nowMs) options_.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  writer_ = std::thread([this] { run(); });
}

HistoryStore::~HistoryStore() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  writer_.join();
}

void HistoryStore::record(const Sample& sample) {
  {
    std::lock_guard lock(mutex_);
    // Equal times are dropped too: after 1,000, another 1,000 or a 900 is ignored and 1,001 is
    // kept.
    if (dead_ || sample.timeMs <= lastTime_) return;
    lastTime_ = sample.timeMs;
    samples_.push_back(sample);
  }
  // Published after the lock is released, because a listener that calls rows() would otherwise
  // lock the same non-recursive mutex twice and hang.
  recorded.publish(sample);
}

void HistoryStore::addEvent(std::string kind, std::string text, std::optional<double> value) {
  const std::int64_t t = now();
  Event added;
  {
    std::lock_guard lock(mutex_);
    if (dead_) return;
    // A clock set back stamps the event at the last recorded time rather than before it.
    events_.push_back(Event{std::max(t, lastTime_), std::move(kind), std::move(text), value});
    added = events_.back();
  }
  eventAdded.publish(added);
}

bool HistoryStore::flush() {
  std::unique_lock lock(mutex_);
  // Tickets let one pass answer several callers: with flushes 1 and 2 waiting, a pass that read
  // ticket 2 sets flushDone_ to 2 and releases both. writerGone_ keeps a late call from waiting
  // forever.
  const std::uint64_t ticket = ++flushTicket_;
  wake_.notify_all();
  flushed_.wait(lock, [&] { return flushDone_ >= ticket || writerGone_; });
  return lastFlushOk_ && flushDone_ >= ticket;
}

bool HistoryStore::ready() const {
  std::lock_guard lock(mutex_);
  return ready_;
}

int HistoryStore::transactions() const {
  std::lock_guard lock(mutex_);
  return transactions_;
}

std::size_t HistoryStore::pendingSamples() const {
  std::lock_guard lock(mutex_);
  return samples_.size() + inFlight_.size();
}

void HistoryStore::run() {
  std::unique_ptr<HistoryDatabase> db =
      HistoryDatabase::open({options_.path, options_.maxPageCount});
  using Clock = std::chrono::steady_clock;
  Clock::time_point due = Clock::now() + options_.flushPeriod;
  bool complained = false;
  std::unique_lock lock(mutex_);
  ready_ = db != nullptr;
  opened_ = true;
  flushed_.notify_all();
  dead_ = !db;
  if (dead_) {
    samples_.clear();
    events_.clear();
  }
  // Continues the time order of an earlier run: samples not newer than what the file already holds
  // are refused from here on.
  if (db) lastTime_ = std::max(lastTime_, db->newestTime());
  for (;;) {
    wake_.wait_until(lock, due, [&] { return stop_ || flushTicket_ > flushDone_; });
    const bool stopping = stop_;
    // Read under the same lock as the swap below, so what was queued before flush() was called is
    // in this batch; a flush asked for during the write gets a higher number and causes another
    // pass.
    const std::uint64_t ticket = flushTicket_;
    if (!stopping && ticket <= flushDone_ && Clock::now() < due) continue;
    // inFlight_ is empty here, so the swap also empties samples_. The batch stays in a member
    // rather than a local so that rows() still finds it during the write.
    inFlight_.swap(samples_);
    std::vector<Event> events;
    events.swap(events_);
    lock.unlock();

    WriteResult result = WriteResult::Failed;
    if (db && (!inFlight_.empty() || !events.empty())) {
      result = db->write(inFlight_, events, options_.nowMs());
      if (result == WriteResult::Failed) {
        // Damaged under our feet: start over with a fresh file and keep the batch.
        db.reset();
        db = HistoryDatabase::open({options_.path, options_.maxPageCount});
        if (db) result = db->write(inFlight_, events, options_.nowMs());
      }
    } else if (db) {
      result = WriteResult::Written;  // nothing to write
    }

    lock.lock();
    if (result == WriteResult::Written) {
      if (!inFlight_.empty() || !events.empty()) ++transactions_;
      if (complained) LogUtil::print("history: writing again");
      complained = false;
      inFlight_.clear();
      due = Clock::now() + options_.flushPeriod;
    } else {
      if (db && !complained) {
        LogUtil::print(result == WriteResult::DiskFull
                           ? "history: the disk is full; history writes stop and are tried "
                             "again later"
                           : "history: the file is busy; history writes are tried again later");
        complained = true;
      }
      // Keep the batch in front of what came since, within the backlog limit.
      inFlight_.insert(inFlight_.end(), samples_.begin(), samples_.end());
      samples_.swap(inFlight_);
      inFlight_.clear();
      trimBacklog(samples_);
      if (db) events.insert(events.end(), events_.begin(), events_.end());
      if (db) events_.swap(events);
      due = Clock::now() + options_.retryPeriod;
    }
    ready_ = db != nullptr;
    // Without a database the store gives up for good: dead_ makes record() and addEvent() return
    // early, while the loop goes on so that flush() and the destructor still get an answer.
    if (!db) {
      dead_ = true;
      samples_.clear();
      events_.clear();
    }
    lastFlushOk_ = result == WriteResult::Written;
    flushDone_ = ticket;
    flushed_.notify_all();
    if (stopping) break;
  }
  writerGone_ = true;
  flushed_.notify_all();
}

SqliteDb* HistoryStore::reader() {
  // The connection is opened on first use and kept. When it cannot be had, null is returned and
  // the next call tries again.
  if (!reader_) {
    // A read right after start waits for the writer to have opened (or set aside) the file.
    std::unique_lock lock(mutex_);
    flushed_.wait_for(lock, std::chrono::seconds(2), [&] { return opened_; });
  }
  if (!reader_ && ready()) {
    try {
      reader_ = std::make_unique<SqliteDb>(options_.path, true);
    } catch (const SqliteError& e) {
      LogUtil::v(std::string("history: cannot read: ") + e.what());
    }
  }
  return reader_.get();
}

std::vector<Row> HistoryStore::rows(Tier tier, std::int64_t fromMs, std::int64_t toMs) {
  std::vector<Row> out;
  std::int64_t committed = 0;
  if (SqliteDb* db = reader()) {
    // One snapshot for the rows and the newest stored sample, so that what is still in
    // memory is added exactly once.
    try {
      db->exec("BEGIN;");
      out = readRows(*db, tier, fromMs, toMs);
      SqliteStmt newest(*db, "SELECT max(t) FROM samples");
      // If the writer has committed up to 20,000 but not yet cleared inFlight_, a sample at 20,000
      // is skipped below and one at 21,000 is added.
      if (newest.step() && !newest.isNull(0)) committed = newest.integer(0);
      db->exec("COMMIT;");
    } catch (const SqliteError& e) {
      sqlite3_exec(db->handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
      LogUtil::v(std::string("history: read failed: ") + e.what());
      out.clear();
    }
  }
  std::vector<Row> pending;
  {
    std::lock_guard lock(mutex_);
    for (const auto* list : {&inFlight_, &samples_}) {
      for (const Sample& s : *list) {
        if (s.timeMs > committed && s.timeMs >= fromMs && s.timeMs < toMs) {
          pending.push_back(rowOf(s));
        }
      }
    }
  }
  if (pending.empty()) return out;
  std::sort(pending.begin(), pending.end(),
            [](const Row& a, const Row& b) { return a.timeMs < b.timeMs; });
  if (tier == Tier::Raw) {
    out.insert(out.end(), pending.begin(), pending.end());
    return out;
  }
  // The newest tier row may be the same span as the first samples in memory.
  const std::int64_t w = tierWidthMs(tier);
  std::vector<Row> tail;
  // With 10-second rows, a last row at 120,000 and a first waiting sample at 125,000 overlap
  // (130,000 > 125,000), so the row is folded again with the samples instead of one span showing
  // twice.
  if (!out.empty() && out.back().timeMs + w > pending.front().timeMs) {
    tail.push_back(out.back());
    out.pop_back();
  }
  tail.insert(tail.end(), pending.begin(), pending.end());
  for (Row& r : fold(tail, w)) out.push_back(std::move(r));
  return out;
}

std::vector<Event> HistoryStore::events(std::int64_t fromMs, std::int64_t toMs) {
  std::vector<Event> out;
  if (SqliteDb* db = reader()) {
    try {
      out = readEvents(*db, fromMs, toMs);
    } catch (const SqliteError& e) {
      LogUtil::v(std::string("history: read failed: ") + e.what());
    }
  }
  std::lock_guard lock(mutex_);
  for (const Event& e : events_) {
    if (e.timeMs >= fromMs && e.timeMs < toMs) out.push_back(e);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Event& a, const Event& b) { return a.timeMs < b.timeMs; });
  return out;
}

std::vector<std::pair<std::int64_t, double>> HistoryStore::since(Metric metric,
                                                                 std::int64_t sinceMs,
                                                                 std::size_t max) {
  const std::int64_t t = now();
  const std::int64_t end = std::numeric_limits<std::int64_t>::max();
  // Each tier fills the time before the finer one starts.
  std::vector<Row> rows = this->rows(Tier::Raw, std::max(sinceMs + 1, t - kHourMs), end);
  // Times from covered onwards count as answered by finer rows, and each coarser tier is asked
  // only for what lies before it.
  std::int64_t covered = rows.empty() ? t - kHourMs : rows.front().timeMs;
  for (Tier tier : {Tier::TenSeconds, Tier::OneMinute}) {
    if (covered <= sinceMs + 1) break;
    std::vector<Row> older = this->rows(tier, std::max(sinceMs + 1, t - tierKeepMs(tier)), covered);
    // A span that began before sinceMs is left out: its readings are not all after it.
    const std::int64_t w = tierWidthMs(tier);
    // A span reaching past covered goes too, as finer rows already show part of it: with covered
    // at 125,000 and 10-second rows, 110,000 stays and 120,000 goes.
    std::erase_if(older,
                  [&](const Row& r) { return r.timeMs <= sinceMs || r.timeMs + w > covered; });
    if (!older.empty()) {
      rows.insert(rows.begin(), older.begin(), older.end());
      covered = older.front().timeMs;
    } else {
      covered = std::max(sinceMs + 1, t - tierKeepMs(tier));
    }
  }
  std::vector<std::pair<std::int64_t, double>> out;
  for (const Row& r : rows) {
    if (const auto& s = r[metric]) out.emplace_back(r.timeMs, s->avg);
  }
  // Five readings with max 3 lose the first two; max 0 leaves none.
  if (out.size() > max) out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(max));
  return out;
}

}  // namespace polarune::app::history
