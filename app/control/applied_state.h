#pragma once

// Whether the cooler took what was sent: one record per setting the program writes (each
// mode's parameter block, and the automatic-control command), moved along by what comes back
// (the bridge's answer to the write, the block read back, the status frames) and by time.
// No widgets and no clock of its own: the caller passes "now" into every step, so the state
// machine runs on any clock, a hand-moved one in tests.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/algorithm.h"

namespace polarune::app {

enum class Applied {
  None,          // nothing sent yet, or the setting no longer applies
  Pending,       // sent, the bridge has not answered
  Written,       // the bridge wrote it; the cooler has not confirmed it yet
  Confirmed,     // the cooler reports the values sent
  Mismatch,      // the cooler reports other values (kept in the record)
  Failed,        // the write was refused, or the link dropped before it was confirmed
  TimedOut,      // written, but nothing confirmed it in time
  NotFollowing,  // the cooler kept reporting other values for longer than the grace time
};

// Stable lower-case names for scripts and logs: "none", "pending", "written", "confirmed",
// "mismatch", "failed", "timed-out", "not-following".
const char* appliedName(Applied state);

// One value the cooler holds differently from what was sent. `field` is the translation key
// of the value's label.
struct HeldDifference {
  const char* field;
  int sent;
  int held;
  // The key by its text: two copies of one literal need not share an address (they do not
  // under AddressSanitizer, which pads each).
  bool operator==(const HeldDifference& other) const {
    return std::string_view(field) == std::string_view(other.field) && sent == other.sent &&
           held == other.held;
  }
};

struct AppliedRecord {
  Applied state = Applied::None;
  std::string hex;                        // the command the state is about
  std::vector<HeldDifference> different;  // filled while the state is Mismatch/NotFollowing
};

// What the automatic control last asked for, and what a status frame reports.
struct AutoValues {
  int mode = 0;  // the automatic mode as the cooler reports it
  int waterPower = 0;
  int fanPower = 0;
  bool operator==(const AutoValues&) const = default;
};

// The mode number a new-protocol cooler reports while it runs the automatic command.
inline constexpr int kReportedAutomaticMode = 4;

class AppliedTracker {
 public:
  using Millis = std::chrono::milliseconds;  // on the caller's steady clock

  struct Timing {
    // How long a write may go without its answer and its confirming frame.
    Millis confirmWithin{5000};
    // How long the cooler may report other values than the automatic command's before it
    // counts as not following.
    Millis grace{15000};
  };

  AppliedTracker() = default;
  explicit AppliedTracker(Timing timing) : timing_(timing) {}
  void setTiming(Timing timing) { timing_ = timing; }
  const Timing& timing() const { return timing_; }
  // With read-back on, a written block is expected to be read back within confirmWithin;
  // without it, the block stays written until a read of that mode arrives.
  void setReadBack(bool on) { readBack_ = on; }
  bool readBack() const { return readBack_; }

  // A parameter block write for mode 0 to 2 (the whole command). Automatic control no
  // longer applies: the user took the cooler over.
  void blockWriteSent(int mode, const std::string& hex, Millis now);
  // A mode chosen by hand (new protocol; `reportedMode` as the cooler will report it). Like a
  // block write it ends the automatic control's record; the status frames are compared with
  // this choice instead.
  void modeSwitchSent(int reportedMode, const std::string& hex, Millis now);
  // An automatic-control command. The powers are taken as the command's bytes carry them.
  void autoCommandSent(const std::string& hex, int waterPower, int fanPower, Millis now);
  // The bridge's answer to the command `hex`. Returns the mode whose block should now be
  // read back, when read-back is on and a block write was answered "written".
  std::optional<int> commandAnswered(const std::string& hex, bool written, Millis now);
  // The cooler's answer to a block read of `mode`, as parsed.
  void blockRead(int mode, const Algorithm& held, Millis now);
  // A new-protocol status frame: the mode and the powers it reports.
  void statusFrame(const AutoValues& reported, Millis now);
  // The link dropped: what was not confirmed failed, and automatic control ends.
  void linkDropped(Millis now);
  // Moves time on: deadlines and the grace time.
  void advance(Millis now);

  const AppliedRecord& block(int mode) const { return blocks_.at(mode).record; }
  const AppliedRecord& automatic() const { return auto_.record; }
  const AppliedRecord& chosenMode() const { return mode_.record; }
  // The record of whatever was sent last (block or automatic), None before anything.
  const AppliedRecord& latest() const;
  // Since when the status frames have reported other values than the automatic command's,
  // while automatic control applies and its writes are not refused; none otherwise.
  std::optional<Millis> otherValuesSince() const;
  // Bumped whenever a record's state or differences change; callers compare it.
  unsigned revision() const { return revision_; }

 private:
  struct BlockTrack {
    AppliedRecord record;
    Algorithm sent;
    std::optional<Millis> deadline;
    Millis sentAt{0};
  };
  struct AutoTrack {
    AppliedRecord record;
    AutoValues sent;
    bool active = false;
    bool answered = false;
    std::optional<Millis> deadline;
    std::optional<AutoValues> lastReported;  // since the command was sent
    std::optional<Millis> differingSince;
    Millis sentAt{0};
  };

  struct ModeTrack {
    AppliedRecord record;
    int sent = 0;
    bool active = false;
    std::optional<Millis> deadline;
    std::optional<int> lastReported;  // since the switch was sent
  };

  void set(AppliedRecord& record, Applied state, std::vector<HeldDifference> different = {});
  void endAutomatic();
  void modeDeadline(Millis now);
  void autoDeadline(Millis now);

  Timing timing_;
  bool readBack_ = true;
  std::array<BlockTrack, 3> blocks_;
  AutoTrack auto_;
  ModeTrack mode_;
  int latest_ = kNoRecord;  // a block mode, kAutoRecord, kModeRecord or kNoRecord
  static constexpr int kAutoRecord = -1;
  static constexpr int kModeRecord = -3;
  static constexpr int kNoRecord = -2;
  unsigned revision_ = 0;
};

// The fields of two blocks that differ, in the order of the block layout.
std::vector<HeldDifference> blockDifferences(const Algorithm& sent, const Algorithm& held);

}  // namespace polarune::app
