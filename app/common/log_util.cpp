/*
 * Writes log lines to standard output, and for the folded variants suppresses a line equal to the
 * last one from the same source. A per-source record holds that last line and a count of repeats,
 * which is reported at intervals.
 */
#include "common/log_util.h"

#include <cstdio>
#include <map>
#include <string>

namespace polarune::app {

namespace {

void writeLine(std::string_view a, std::string_view b, std::string_view c) {
  std::string line;
  line.reserve(a.size() + b.size() + c.size() + 1);
  line.append(a).append(b).append(c).push_back('\n');
  // The line is assembled first and flushed at once, so it goes out in a single write call and
  // does not linger in the buffer.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

struct Fold {
  std::string last;
  std::size_t leftOut = 0;
  std::chrono::steady_clock::time_point countSince;
};

// Lines come from the UI thread only.
struct Folds {
  LogUtil::Clock clock;
  std::map<std::string, Fold, std::less<>> sources;
};

Folds& folds() {
  static auto* f = new Folds();  // lives until the process ends
  return *f;
}

std::chrono::steady_clock::time_point now() {
  const Folds& f = folds();
  return f.clock ? f.clock() : std::chrono::steady_clock::now();
}

void folded(std::string_view source, std::string line) {
  auto& sources = folds().sources;
  auto it = sources.find(source);
  const auto t = now();
  if (it == sources.end()) {
    // A new source starts with an empty last line, so its first non-empty line counts as changed
    // and is written.
    it = sources.emplace(std::string(source), Fold{{}, 0, t}).first;
  }
  Fold& f = it->second;
  const bool changed = f.last != line;
  if (!changed) ++f.leftOut;
  // Checked only when a line arrives; no timer runs. After "a", "a", "a" one line is out and the
  // count is 2. A "b" within the interval is written at once and the 2 is kept for a later call;
  // after the interval, the count is written just before "b".
  if (f.leftOut > 0 && t - f.countSince >= LogUtil::kFoldCountEvery) {
    writeLine(LogUtil::TAG, "  info  ",
              std::string(source) + ": " + std::to_string(f.leftOut) + " unchanged lines left out");
    f.leftOut = 0;
    f.countSince = t;
  }
  if (changed) {
    writeLine(line, {}, {});
    f.last = std::move(line);
  }
}

}  // namespace

void LogUtil::info(std::string_view message) { writeLine(TAG, "  info  ", message); }

void LogUtil::v(std::string_view message) {
  if (debuggable) writeLine(TAG, "  v  ", message);
}

void LogUtil::print(std::string_view line) { writeLine(line, {}, {}); }

void LogUtil::infoFolded(std::string_view source, std::string_view message) {
  folded(source, TAG + "  info  " + std::string(message));
}

void LogUtil::printFolded(std::string_view source, std::string_view line) {
  folded(source, std::string(line));
}

void LogUtil::setClock(Clock clock) {
  folds().clock = std::move(clock);
  // Times taken from the previous clock cannot be compared with the new one, so all sources start
  // afresh.
  folds().sources.clear();
}

}  // namespace polarune::app
