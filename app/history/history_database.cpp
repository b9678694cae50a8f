/*
 * Stores history in SQLite as raw samples, two coarser tiers computed from them, and events. open
 * runs prepare at most twice, the second time after renaming a file it could not use, and prepare
 * checks whose file it is before its first writing statement. write puts samples, roll-ups and
 * pruning into one transaction and moves newest_ forward only after the commit. Most SQL is
 * assembled from the metric list, so the column positions in rowFrom and the bind numbers in write
 * must match the order the builders produce.
 */
#include "history/history_database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "common/log_util.h"

namespace polarune::app::history {

namespace {

constexpr int kSchemaVersion = 1;

// Each name is preceded by a comma, so the result can only follow another column. An empty type
// turns the same list into one for SELECT or INSERT.
std::string metricColumns(const char* type) {
  std::string s;
  for (Metric m : kAllMetrics) s += ", " + std::string(metricName(m)) + " " + type;
  return s;
}

// The order min, avg, max within each metric is shared by the table, the INSERT in rollUp and the
// offsets in rowFrom; change all of them together.
std::string statColumns(bool withType) {
  std::string s;
  for (Metric m : kAllMetrics) {
    for (const char* part : {"_min", "_avg", "_max"}) {
      s += ", " + std::string(metricName(m)) + part + (withType ? " REAL" : "");
    }
  }
  return s;
}

// As INTEGER PRIMARY KEY, t is the rowid itself: time ranges need no extra index, and a tier holds
// one row per bucket start. Events may share a time, so they have their own id and an index on t.
std::string schemaSql() {
  std::string sql = "CREATE TABLE IF NOT EXISTS samples (t INTEGER PRIMARY KEY" +
                    metricColumns("REAL") + ", mode INTEGER, connected INTEGER NOT NULL);";
  for (Tier tier : {Tier::TenSeconds, Tier::OneMinute}) {
    sql += "CREATE TABLE IF NOT EXISTS " + std::string(tierTable(tier)) +
           " (t INTEGER PRIMARY KEY, n INTEGER NOT NULL" + statColumns(true) +
           ", mode INTEGER, connected INTEGER NOT NULL);";
  }
  sql +=
      "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY, t INTEGER NOT NULL, "
      "kind TEXT NOT NULL, text TEXT NOT NULL, value REAL);"
      "CREATE INDEX IF NOT EXISTS events_t ON events(t);";
  return sql;
}

// A file SQLite cannot use as it is: damaged, not a database, or held by someone else.
bool isBadFile(int code) {
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_BUSY ||
         code == SQLITE_LOCKED || code == SQLITE_CANTOPEN || code == SQLITE_IOERR;
}

// SQLite's messages may run over several lines; the log keeps one.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Returns the new path, or an empty string when the rename failed. A second file moved within the
// same second gets -1 after the stamp, the next -2.
std::string moveAside(const std::string& path, const char* why) {
  const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd'T'HHmmss'Z'");
  QString target = QString::fromStdString(path) + "." + why + "-" + stamp;
  for (int i = 1; QFileInfo::exists(target); ++i) {
    target = QString::fromStdString(path) + "." + why + "-" + stamp + "-" + QString::number(i);
  }
  if (!QFile::rename(QString::fromStdString(path), target)) return {};
  // The write-ahead log can hold committed pages that the main file lacks, so it moves along under
  // the matching name. Left behind, it would also sit beside the fresh database of the old name.
  for (const char* side : {"-wal", "-shm"}) {
    const QString s = QString::fromStdString(path) + side;
    if (QFileInfo::exists(s)) QFile::rename(s, target + side);
  }
  return target.toStdString();
}

// A readable database that is not a polarune history, or one of a newer polarune: never
// written to.
struct NotOurs {
  bool newer = false;
  std::string why;
};

bool isOurTable(const std::string& name) {
  if (name == "events") return true;
  for (Tier tier : {Tier::Raw, Tier::TenSeconds, Tier::OneMinute}) {
    if (name == tierTable(tier)) return true;
  }
  return false;
}

// Reads the version and the tables under the write lock (so a file another process holds is
// told apart first) and writes nothing.
void checkOurs(SqliteDb& db) {
  db.exec("BEGIN IMMEDIATE;");
  int version = 0;
  std::string others;
  try {
    SqliteStmt v(db, "PRAGMA user_version");
    if (v.step()) version = static_cast<int>(v.integer(0));
    SqliteStmt t(db,
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                 "'sqlite_%' ORDER BY name");
    while (t.step()) {
      const std::string name = t.text(0);
      if (!isOurTable(name)) others += (others.empty() ? "" : ", ") + name;
    }
  } catch (...) {
    // The plain C call reports failure by its return value, ignored here, so the exception in
    // flight is the one that reaches open.
    sqlite3_exec(db.handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
    throw;
  }
  sqlite3_exec(db.handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
  // Tested before the foreign tables: a newer version may well have tables unknown here, and it
  // must be left in place, not moved aside as foreign.
  if (version > kSchemaVersion) {
    throw NotOurs{true, "is from a newer polarune (history version " + std::to_string(version) +
                            ", this one reads " + std::to_string(kSchemaVersion) + ")"};
  }
  if (!others.empty()) throw NotOurs{false, "is not a polarune history (tables: " + others + ")"};
}

// Reads columns by position, so it fits only the SELECT that readRows builds for the same tier.
// With the seven metrics write binds, a raw row has mode at 8 and connected at 9; a tier row has n
// at 1, the third metric at 8 to 10, mode at 23 and connected at 24.
Row rowFrom(const SqliteStmt& q, Tier tier) {
  Row r;
  r.timeMs = q.integer(0);
  if (tier == Tier::Raw) {
    r.count = 1;
    for (int i = 0; i < kMetricCount; ++i) {
      // A raw reading is its own minimum, average and maximum, so callers can treat rows of all
      // tiers alike.
      if (auto v = q.optionalReal(1 + i)) r.stats[i] = Stat{*v, *v, *v};
    }
    if (!q.isNull(1 + kMetricCount)) r.mode = static_cast<int>(q.integer(1 + kMetricCount));
    r.connected = q.integer(2 + kMetricCount) != 0;
    return r;
  }
  r.count = static_cast<int>(q.integer(1));
  for (int i = 0; i < kMetricCount; ++i) {
    const int c = 2 + 3 * i;
    // Testing the average is enough: SQLite gives NULL for all three aggregates when a bucket has
    // no reading of the metric.
    if (!q.isNull(c + 1)) r.stats[i] = Stat{q.real(c), q.real(c + 1), q.real(c + 2)};
  }
  const int tail = 2 + 3 * kMetricCount;
  if (!q.isNull(tail)) r.mode = static_cast<int>(q.integer(tail));
  r.connected = q.integer(tail + 1) != 0;
  return r;
}

}  // namespace

std::vector<Row> readRows(const SqliteDb& db, Tier tier, std::int64_t fromMs, std::int64_t toMs) {
  const std::string columns = tier == Tier::Raw ? metricColumns("") : statColumns(false);
  std::string sql = "SELECT t" + std::string(tier == Tier::Raw ? "" : ", n") + columns +
                    ", mode, connected FROM " + std::string(tierTable(tier)) +
                    " WHERE t >= ?1 AND t < ?2 ORDER BY t";
  SqliteStmt q(db, sql);
  q.bind(1, fromMs).bind(2, toMs);
  std::vector<Row> out;
  while (q.step()) out.push_back(rowFrom(q, tier));
  return out;
}

std::vector<Event> readEvents(const SqliteDb& db, std::int64_t fromMs, std::int64_t toMs) {
  SqliteStmt q(db,
               "SELECT t, kind, text, value FROM events WHERE t >= ?1 AND t < ?2 ORDER BY t, id");
  q.bind(1, fromMs).bind(2, toMs);
  std::vector<Event> out;
  while (q.step()) out.push_back(Event{q.integer(0), q.text(1), q.text(2), q.optionalReal(3)});
  return out;
}

HistoryDatabase::HistoryDatabase(const DatabaseOptions& options) : options_(options) {}

HistoryDatabase::~HistoryDatabase() = default;

std::unique_ptr<HistoryDatabase> HistoryDatabase::open(const DatabaseOptions& options) {
  // The constructor is private, which rules out make_unique.
  std::unique_ptr<HistoryDatabase> h(new HistoryDatabase(options));
  // SQLite creates a missing file but not the folders above it.
  QDir().mkpath(QFileInfo(QString::fromStdString(options.path)).absolutePath());
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      h->prepare();
      return h;
    } catch (const NotOurs& e) {
      // The connection is closed before moveAside renames the file under it.
      h->db_.reset();
      if (e.newer) {
        // Left as it is for the polarune that wrote it.
        LogUtil::print("history: " + options.path + " " + e.why +
                       "; left untouched, no history this run");
        return nullptr;
      }
      // Only the first attempt moves a file. If the second fails the same way, the empty name ends
      // the opening instead of setting aside one file after another.
      const std::string aside = attempt == 0 ? moveAside(options.path, "foreign") : std::string();
      if (aside.empty()) {
        LogUtil::print("history: " + options.path + " " + e.why + "; no history this run");
        return nullptr;
      }
      h->movedAside_ = aside;
      LogUtil::print("history: " + options.path + " " + e.why + "; moved aside to " + aside +
                     ", starting a fresh one");
    } catch (const SqliteError& e) {
      h->db_.reset();
      // The file must exist: SQLITE_CANTOPEN also comes from a folder that cannot be written,
      // where there is nothing to move.
      if (attempt == 0 && isBadFile(e.code) &&
          QFileInfo::exists(QString::fromStdString(options.path))) {
        const bool locked = e.code == SQLITE_BUSY || e.code == SQLITE_LOCKED;
        const std::string aside = moveAside(options.path, locked ? "locked" : "broken");
        if (!aside.empty()) {
          h->movedAside_ = aside;
          LogUtil::print("history: " + options.path + " " +
                         (locked ? "is locked" : "is unreadable") + " (" + oneLine(e.what()) +
                         "); moved aside to " + aside + ", starting a fresh one");
          continue;
        }
      }
      LogUtil::print("history: cannot use " + options.path + " (" + oneLine(e.what()) +
                     "); no history this run");
      return nullptr;
    }
  }
  return nullptr;
}

void HistoryDatabase::prepare() {
  // Statements belong to the connection they were prepared on, so they go before db_ is replaced.
  statements_.clear();
  db_ = std::make_unique<SqliteDb>(options_.path, false);
  // Before anything is written: a file that is not ours, or a newer polarune's, is left as
  // it is.
  checkOurs(*db_);
  // Reading the header and the schema fails on a damaged file or one that is not a database.
  db_->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  // The open's quick_check reads every page, and SQLite keeps up to 2 MB of them by default,
  // for the whole run. A flush touches a few pages and a chart reads one range, so a small
  // cache costs nothing measurable; the system's file cache holds the rest.
  db_->exec("PRAGMA cache_size=-256;");
  {
    SqliteStmt check(*db_, "PRAGMA quick_check(1)");
    // A healthy file yields the single row ok; the argument 1 stops the check at the first
    // problem.
    if (check.step() && check.text(0) != "ok") {
      // Thrown with the code for corruption so that open treats it like any damaged file and moves
      // it aside.
      throw SqliteError(SQLITE_CORRUPT, "quick_check: " + check.text(0));
    }
  }
  // Taking the write lock once tells a file that another process holds from a free one.
  db_->exec("BEGIN IMMEDIATE;");
  // Tables and version number are committed together, so a failure midway leaves neither behind.
  try {
    db_->exec(schemaSql().c_str());
    db_->exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";").c_str());
    db_->exec("COMMIT;");
  } catch (...) {
    sqlite3_exec(db_->handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
    throw;
  }
  if (options_.maxPageCount > 0) {
    db_->exec(("PRAGMA max_page_count=" + std::to_string(options_.maxPageCount) + ";").c_str());
  }
  newest_ = readNewest();
}

// Looks at the tiers as well, since they can still hold rows when the raw samples have been
// pruned. max over an empty table returns one row with NULL, which is why the value is tested too.
std::int64_t HistoryDatabase::readNewest() {
  std::int64_t newest = 0;
  for (Tier tier : {Tier::Raw, Tier::TenSeconds, Tier::OneMinute}) {
    SqliteStmt q(*db_, "SELECT max(t) FROM " + std::string(tierTable(tier)));
    if (q.step() && !q.isNull(0)) {
      newest = std::max(newest, q.integer(0));
    }
  }
  return newest;
}

// Recomputes whole buckets from the raw samples, so one begun by an earlier batch is replaced by
// its fuller version. With a width of 10000, times 23456 to 41000 widen to 20000 up to but not
// including 50000, which rewrites the buckets 20000, 30000 and 40000.
void HistoryDatabase::rollUp(Tier tier, std::int64_t fromMs, std::int64_t toMs) {
  const std::int64_t w = tierWidthMs(tier);
  std::string select;
  for (Metric m : kAllMetrics) {
    const std::string n(metricName(m));
    select += ", min(" + n + "), avg(" + n + "), max(" + n + ")";
  }
  // The aggregates skip NULL readings while count(*) counts every sample, so n can exceed the
  // readings behind an average. The subquery picks the latest mode known in the bucket, and
  // max(connected) is 1 if at least one sample was connected.
  const std::string sql =
      "INSERT OR REPLACE INTO " + std::string(tierTable(tier)) + " (t, n" + statColumns(false) +
      ", mode, connected) SELECT (t / ?3) * ?3 AS b, count(*)" + select +
      ", (SELECT s2.mode FROM samples s2 WHERE s2.t >= (samples.t / ?3) * ?3 AND s2.t < "
      "(samples.t / ?3) * ?3 + ?3 AND s2.mode IS NOT NULL ORDER BY s2.t DESC LIMIT 1), "
      "max(connected) FROM samples WHERE t >= ?1 AND t < ?2 GROUP BY b";
  statement(sql).bind(1, (fromMs / w) * w).bind(2, (toMs / w) * w + w).bind(3, w).run();
}

// The SQL text is the key. Each statement sits behind its own pointer, so the references write
// holds stay valid while further lookups grow the map.
SqliteStmt& HistoryDatabase::statement(const std::string& sql) {
  auto& kept = statements_[sql];
  if (!kept) {
    kept = std::make_unique<SqliteStmt>(*db_, sql);
  } else {
    kept->reset();  // a step that threw left it where it stopped
  }
  return *kept;
}

WriteResult HistoryDatabase::write(const std::vector<Sample>& samples,
                                   const std::vector<Event>& events, std::int64_t nowMs) {
  try {
    // IMMEDIATE takes the write lock up front, so a busy file shows here, before anything is
    // inserted.
    db_->exec("BEGIN IMMEDIATE;");
  } catch (const SqliteError& e) {
    return e.code == SQLITE_BUSY || e.code == SQLITE_LOCKED ? WriteResult::Busy
                                                            : WriteResult::Failed;
  }
  // Works on a copy: were newest_ moved before a failed commit, a retry of the batch would drop
  // its samples as old.
  std::int64_t newest = newest_;
  try {
    std::int64_t first = -1;
    // The ten placeholders are written out by hand: time, seven metrics at 2 to 8, mode at 9,
    // connected at 10. A change in the number of metrics needs new numbers here and in the binds
    // below.
    SqliteStmt& insert = statement("INSERT INTO samples (t" + metricColumns("") +
                                   ", mode, connected) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                                   "?9, ?10)");
    for (const Sample& s : samples) {
      // Equal times are dropped as well, also within a batch: after 5000, the times 5000, 6000 and
      // 5500 store only 6000.
      if (s.timeMs <= newest) continue;  // a clock that went back: leave a gap
      insert.bind(1, s.timeMs);
      for (int i = 0; i < kMetricCount; ++i) insert.bind(2 + i, s.values[i]);
      if (s.mode) {
        insert.bind(9, static_cast<std::int64_t>(*s.mode));
      } else {
        // SQLite bindings survive a reset, so an absent mode is bound as NULL explicitly rather
        // than left to the previous sample's value.
        insert.bindNull(9);
      }
      insert.bind(10, static_cast<std::int64_t>(s.connected ? 1 : 0));
      insert.run();
      if (first < 0) first = s.timeMs;
      newest = s.timeMs;
    }
    SqliteStmt& addEvent =
        statement("INSERT INTO events (t, kind, text, value) VALUES (?1, ?2, ?3, ?4)");
    // Events are not compared with newest, so those recorded after the clock went back are still
    // stored.
    for (const Event& e : events) {
      addEvent.bind(1, e.timeMs).bind(2, e.kind).bind(3, e.text).bind(4, e.value).run();
    }
    // Stored times are above zero, so -1 can only mean that no sample went in and no bucket needs
    // recomputing. This runs before the pruning below, while the raw samples are still there.
    if (first >= 0) {
      rollUp(Tier::TenSeconds, first, newest);
      rollUp(Tier::OneMinute, first, newest);
    }
    for (Tier tier : {Tier::Raw, Tier::TenSeconds, Tier::OneMinute}) {
      statement("DELETE FROM " + std::string(tierTable(tier)) + " WHERE t < ?1")
          .bind(1, nowMs - tierKeepMs(tier))
          .run();
    }
    // Events are kept as long as the one-minute rows.
    statement("DELETE FROM events WHERE t < ?1").bind(1, nowMs - tierKeepMs(Tier::OneMinute)).run();
    db_->exec("COMMIT;");
  } catch (const SqliteError& e) {
    // SQLite may already have rolled back by itself, for instance on a full disk; the result is
    // ignored so that the code in e decides what is returned.
    sqlite3_exec(db_->handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
    if (e.code == SQLITE_FULL) return WriteResult::DiskFull;
    if (e.code == SQLITE_BUSY || e.code == SQLITE_LOCKED) return WriteResult::Busy;
    LogUtil::print("history: write failed: " + oneLine(e.what()));
    return WriteResult::Failed;
  }
  newest_ = newest;
  return WriteResult::Written;
}

std::vector<Row> HistoryDatabase::rows(Tier tier, std::int64_t fromMs, std::int64_t toMs) {
  return readRows(*db_, tier, fromMs, toMs);
}

std::vector<Event> HistoryDatabase::events(std::int64_t fromMs, std::int64_t toMs) {
  return readEvents(*db_, fromMs, toMs);
}

}  // namespace polarune::app::history
