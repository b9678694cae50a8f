#pragma once
// Feeds the history from the running control: one sample per loop tick with the values in
// Global, and the events worth finding again (connect, disconnect, watchdog drop, mode
// switch, a change of the automatic command). It only watches (ControlSignals and the bridge's
// calls), so the control behaves the same with or without it.
#include <array>
#include <memory>
#include <vector>

#include "common/subscription.h"
#include "history/history_store.h"

namespace polarune::app::history {

class HistoryRecorder {
 public:
  explicit HistoryRecorder(HistoryStore& store);

  // The sample of this moment: the CPU reading, and the cooler's readings when a cooler is
  // connected and has sent a status frame since (absent otherwise).
  Sample sampleNow(double cpuTemperature) const;

 private:
  HistoryStore& store_;
  bool frameSinceConnect_ = false;
  int lastMode_ = -1;
  std::array<int, 4> lastCommand_{-1, -1, -1, -1};
  std::vector<Subscription> subscriptions_;
};

}  // namespace polarune::app::history
