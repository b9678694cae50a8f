#pragma once
// Every raise and recovery of an alert, with its time, rule, value and threshold, and what its
// actions reported (a command's end and output, a sound that could not play). The last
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
  AlertLogEntry() = default;
  // A raise or a recovery.
  AlertLogEntry(std::int64_t time, AlertRule r, bool up, double v, double limit)
      : timeMs(time), rule(r), raised(up), value(v), threshold(limit) {}

  std::int64_t timeMs = 0;  // UTC milliseconds since the epoch
  AlertRule rule = AlertRule::LinkLost;
  bool raised = false;  // false: recovered
  double value = 0;     // an action's entry: the command's exit code
  double threshold = 0;
  // "" for the raise or recovery itself; otherwise the action's outcome (AlertActionOutcome's
  // names: "command-done", "command-failed", ...), `raised` naming the event it belonged to.
  std::string action;
  std::string detail;      // the program and its output (first 4 KiB), or why it did not run
  bool outputCut = false;  // the output went on past what was kept
  bool test = false;       // run from the alerts page's Test button, not by an alert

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
