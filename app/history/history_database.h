#pragma once
// The history file itself, used from one thread at a time: its schema (docs/history.md),
// the batched write with roll-up into the tiers and pruning, and the reads behind the chart,
// the export and the scripting query.
//
// Opening never gives up on a bad file: one that SQLite cannot read (damaged, not a
// database) or that another process keeps locked is renamed aside with one line and a fresh
// file is started in its place.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/history_types.h"
#include "history/sqlite_handle.h"

namespace polarune::app::history {

struct DatabaseOptions {
  std::string path;
  // 0 = no limit. Tests set a small page limit to make SQLite report a full disk.
  std::int64_t maxPageCount = 0;
};

enum class WriteResult { Written, DiskFull, Busy, Failed };

class HistoryDatabase {
 public:
  // Opens or creates the file, moving a bad one aside; nullptr when even a fresh file cannot
  // be made (then there is no history for this run, said in one line).
  static std::unique_ptr<HistoryDatabase> open(const DatabaseOptions& options);
  ~HistoryDatabase();

  // One transaction: the samples (those not after the newest stored time are dropped, so a
  // clock that went back leaves a gap rather than disorder), the events, the roll-up of the
  // tiers they touch, and the pruning of rows older than each tier keeps relative to nowMs.
  // On DiskFull / Busy nothing was written and the caller may try the same batch later.
  WriteResult write(const std::vector<Sample>& samples, const std::vector<Event>& events,
                    std::int64_t nowMs);

  // Rows of a tier whose time is in [fromMs, toMs), oldest first.
  std::vector<Row> rows(Tier tier, std::int64_t fromMs, std::int64_t toMs);
  std::vector<Event> events(std::int64_t fromMs, std::int64_t toMs);
  // The newest sample time written (0 for an empty file).
  std::int64_t newestTime() const { return newest_; }
  // The file as opened (after a move aside: the fresh one, at the same path).
  const std::string& path() const { return options_.path; }
  // Where a bad file went ("" when none was moved).
  const std::string& movedAside() const { return movedAside_; }

 private:
  explicit HistoryDatabase(const DatabaseOptions& options);
  void prepare();
  std::int64_t readNewest();
  void rollUp(Tier tier, std::int64_t fromMs, std::int64_t toMs);
  // The write path's statements, prepared at their first use and kept for the run: parsing
  // them again at every flush was most of a flush's work. Ready to bind when returned.
  SqliteStmt& statement(const std::string& sql);

  DatabaseOptions options_;
  std::unique_ptr<SqliteDb> db_;
  // After db_: finalized before the connection closes.
  std::unordered_map<std::string, std::unique_ptr<SqliteStmt>> statements_;
  std::string movedAside_;
  std::int64_t newest_ = 0;
};

// Reads an existing history file (the UI thread's queries; WAL lets it read while the
// writer writes). Throws SqliteError when the file cannot be read.
std::vector<Row> readRows(const SqliteDb& db, Tier tier, std::int64_t fromMs, std::int64_t toMs);
std::vector<Event> readEvents(const SqliteDb& db, std::int64_t fromMs, std::int64_t toMs);

}  // namespace polarune::app::history
