#pragma once
// A temporary folder for history files and helpers to make samples and read a file back
// with a connection of the test's own.
#include <QTemporaryDir>

#include <cstdint>
#include <string>

#include "history/history_types.h"
#include "history/sqlite_handle.h"

namespace polarune::app::history {

inline Sample connectedSample(std::int64_t t, double cpu, double water) {
  Sample s;
  s.timeMs = t;
  s[Metric::Cpu] = cpu;
  s[Metric::Water] = water;
  s[Metric::Ambient] = 25;
  s[Metric::PlateLeft] = 12;
  s[Metric::PlateRight] = 13;
  s[Metric::Pump] = 60;
  s[Metric::Fan] = 40;
  s.mode = 1;
  s.connected = true;
  return s;
}

// One integer answer of `sql` on the file at `path`.
inline std::int64_t scalar(const std::string& path, const std::string& sql) {
  SqliteDb db(path, true);
  SqliteStmt q(db, sql);
  q.step();
  return q.integer(0);
}

// A month ago from "now" in the tests: a fixed, realistic wall-clock time.
inline constexpr std::int64_t kStart = 1'779'999'960'000;  // on a whole minute

}  // namespace polarune::app::history
