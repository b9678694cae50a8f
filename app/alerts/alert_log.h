#pragma once
// Every raise and recovery of an alert, with its time, rule, value and threshold. The last
// 1000 entries are kept, in memory and in a file of JSON lines that survives a restart:
// each entry is appended as one line (a crash loses at most the line being written), and the
// file is rewritten with only the kept entries once it holds twice as many.
#include <cstdint>
#include <deque>
#include <string>

#include "alerts/alert_rule.h"
#include "common/subscription.h"

namespace polarune::app {

struct AlertLogEntry {
  std::int64_t timeMs = 0;  // UTC milliseconds since the epoch
  AlertRule rule = AlertRule::LinkLost;
  bool raised = false;  // false: recovered
  double value = 0;
  double threshold = 0;

  bool operator==(const AlertLogEntry&) const = default;
};

class AlertLog {
 public:
  static constexpr std::size_t kKept = 1000;

  // Reads the kept entries from `path` ("" = memory only). Lines that cannot be read are
  // skipped, so a damaged line costs that entry only.
  explicit AlertLog(std::string path);

  void add(const AlertLogEntry& entry);
  // Oldest first.
  const std::deque<AlertLogEntry>& entries() const { return entries_; }
  const std::string& path() const { return path_; }

  // Published after each add.
  Broadcast<AlertLogEntry> added;

  // $XDG_STATE_HOME/polarune/alert-log.jsonl (~/.local/state when unset).
  static std::string defaultPath();

 private:
  void load();
  void rewrite();

  std::string path_;
  std::deque<AlertLogEntry> entries_;
  std::size_t linesInFile_ = 0;
};

}  // namespace polarune::app
