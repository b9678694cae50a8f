#pragma once
// Starts the alert rules' own commands and watches them to their end, on the UI thread's
// event loop. A command is started directly from its list (QProcess with the program and
// its arguments: no shell, nothing split), in a process group of its own with stdin closed,
// the alert in its environment. At most one runs per rule: a request while the rule's command
// still runs is skipped. Its output (stdout and stderr together) is kept up to a limit and the
// rest read and dropped, so a flood neither stalls the child nor grows memory. At the time
// limit the group gets SIGTERM, and SIGKILL if it has not ended shortly after. Every run ends
// in exactly one `finished`, and QProcess reaps the child: nothing is left behind.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alerts/alert_actions.h"
#include "alerts/alert_commands.h"
#include "common/subscription.h"

namespace polarune::app {

struct AlertCommandResult {
  AlertRule rule = AlertRule::LinkLost;
  AlertEvent event = AlertEvent::Raise;
  bool test = false;
  AlertActionOutcome outcome = AlertActionOutcome::Done;
  int exitCode = 0;     // meaningful for Done and Failed (-1: ended by a signal)
  std::string program;  // argv[0]
  std::string output;   // at most the output limit
  bool outputCut = false;
  std::string reason;  // why it did not start, or was skipped
};

struct AlertCommandLimits {
  std::chrono::milliseconds timeLimit{10'000};
  std::chrono::milliseconds killAfter{2'000};  // after SIGTERM, before SIGKILL
  std::size_t outputLimit = 4096;
};

class AlertCommandRunner {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  explicit AlertCommandRunner(AlertCommandLimits limits = {});
  // Ends whatever still runs (SIGKILL to its group) and reaps it; no `finished` then.
  ~AlertCommandRunner();
  AlertCommandRunner(const AlertCommandRunner&) = delete;
  AlertCommandRunner& operator=(const AlertCommandRunner&) = delete;

  // Starts `command` for `rule`. False when it was not started (`finished` has then already
  // run: Skipped, or NotStarted for a missing or non-executable program).
  bool run(AlertRule rule, AlertEvent event, bool test, const AlertCommand& command,
           const Environment& environment);
  bool running(AlertRule rule) const;

  Broadcast<AlertCommandResult> finished;

 private:
  struct Run;
  void read(Run& run);
  void end(Run& run);

  AlertCommandLimits limits_;
  std::vector<std::unique_ptr<Run>> runs_;  // one slot per rule
};

}  // namespace polarune::app
