#pragma once

// The applied state of the running program: one AppliedTracker fed from the control's
// signals (commands sent and answered, frames read, link drops, loop ticks), made once and
// kept for the life of the process. Screens, the status bar, the tray and the scripting
// interface read it here and listen to `changed`; none of them feeds it.
//
// After a block write is answered "written", the block is read back with its read command
// so the cooler itself says what it holds. The setting "applied/readBack" ("0" turns this
// off; on by default) decides; "applied/graceSeconds" (default 15) is how long a cooler may
// report other values than the automatic command's before it counts as not following.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/subscription.h"
#include "control/applied_state.h"

namespace polarune::app {

// Which record changed: a block (mode 0 to 2) or the automatic command (mode -1).
struct AppliedChange {
  int mode = -1;
  Applied state = Applied::None;
};

class AppliedWatch {
 public:
  using Millis = AppliedTracker::Millis;
  using Clock = std::function<Millis()>;

  static AppliedWatch& instance();
  // The key of its line among the status notes (the tray tooltip).
  static constexpr const char* kStatusNoteKey = "applied";

  // Starts watching (again, with the settings read afresh); records start empty.
  void start();
  void stop();
  // nullptr goes back to the steady clock. Tests move their own.
  void setClock(Clock clock);
  // Moves the records on to the clock's "now" (deadlines, grace time).
  void poll();

  const AppliedRecord& block(int mode) const { return tracker_.block(mode); }
  const AppliedRecord& automatic() const { return tracker_.automatic(); }
  // The name of the state of whatever was sent last ("none" before anything).
  std::string stateName() const { return appliedName(tracker_.latest().state); }
  const AppliedTracker& tracker() const { return tracker_; }
  // Since when the cooler has reported other values than the automatic command's, on the
  // steady clock (for the alerts, which time this themselves); none while it follows.
  std::optional<std::chrono::steady_clock::time_point> otherValuesSince() const;

  Broadcast<AppliedChange> changed;

  static bool readBackSetting();
  static void setReadBackSetting(bool on);
  static int graceSecondsSetting();

 private:
  AppliedWatch() = default;
  Millis now() const;
  void showInStatusNotes() const;
  // Runs one step on the tracker and tells listeners about every record it changed.
  void step(const std::function<void()>& change);

  AppliedTracker tracker_;
  Clock clock_;
  std::vector<Subscription> subscriptions_;
};

// The text shown on hover for a record: its state, and what the cooler holds when it differs.
std::string appliedDescription(const AppliedRecord& record);

}  // namespace polarune::app
