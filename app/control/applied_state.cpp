/*
 * Keeps a record for each of the three parameter blocks, for the hand-chosen mode and for the
 * automatic command, and moves each through its states. A send stores the values, the hex text and
 * a deadline; the answer is matched by that hex, and a block read or status frame then settles the
 * record by comparing values. Time enters only as the caller's "now", through advance() and the
 * methods that call it. State changes go through set(), which keeps the revision in step. Sending
 * a block or a mode ends automatic tracking, and an automatic command ends mode tracking.
 */
#include "control/applied_state.h"

#include "protocol/frame_parsing.h"
#include "protocol/hex_text.h"

namespace polarune::app {

namespace {

// latest() returns a reference, so the "nothing sent" answer needs an object that outlives the
// call.
const AppliedRecord kNothing;

// The order is fixed (mode, water, fan), because set() compares the lists element by element and
// another order would count as a change.
std::vector<HeldDifference> autoDifferences(const AutoValues& sent, const AutoValues& held) {
  std::vector<HeldDifference> out;
  if (sent.mode != held.mode) out.push_back({"模式", sent.mode, held.mode});
  if (sent.waterPower != held.waterPower) {
    out.push_back({"水泵功率", sent.waterPower, held.waterPower});
  }
  if (sent.fanPower != held.fanPower) out.push_back({"风扇功率", sent.fanPower, held.fanPower});
  return out;
}

// A power as the command's single byte carries it.
int asByte(int value) { return ((value % 256) + 256) % 256; }

}  // namespace

const char* appliedName(Applied state) {
  switch (state) {
    case Applied::None:
      return "none";
    case Applied::Pending:
      return "pending";
    case Applied::Written:
      return "written";
    case Applied::Confirmed:
      return "confirmed";
    case Applied::Mismatch:
      return "mismatch";
    case Applied::Failed:
      return "failed";
    case Applied::TimedOut:
      return "timed-out";
    case Applied::NotFollowing:
      return "not-following";
  }
  return "none";
}

// The table of member pointers gives both the fields compared and the order of the result; equal
// blocks give an empty list, which blockRead() takes as confirmation.
std::vector<HeldDifference> blockDifferences(const Algorithm& sent, const Algorithm& held) {
  struct Field {
    const char* label;
    int Algorithm::*member;
  };
  static constexpr Field kFields[] = {
      {"控制方式", &Algorithm::controlKind},    {"制冷值", &Algorithm::coolValue},
      {"水泵算法", &Algorithm::waterAlgorithm}, {"水泵最大值", &Algorithm::waterMax},
      {"水泵最小值", &Algorithm::waterMin},     {"水泵参数", &Algorithm::waterParam},
      {"风扇算法", &Algorithm::fanAlgorithm},   {"风扇最大值", &Algorithm::fanMax},
      {"风扇最小值", &Algorithm::fanMin},       {"风扇参数", &Algorithm::fanParam},
  };
  std::vector<HeldDifference> out;
  for (const Field& f : kFields) {
    if (sent.*f.member != held.*f.member) out.push_back({f.label, sent.*f.member, held.*f.member});
  }
  return out;
}

// Leaving out `different` passes an empty list, so moving to a state without differences also
// clears the old ones. Setting the same state and list again leaves the revision alone, so a
// repeated status frame is no change.
void AppliedTracker::set(AppliedRecord& record, Applied state,
                         std::vector<HeldDifference> different) {
  if (record.state == state && record.different == different) return;
  record.state = state;
  record.different = std::move(different);
  ++revision_;
}

// Block modes are 0 to 2 and the other kinds are negative, so a single int tells them apart and
// any remaining negative value means nothing was sent.
const AppliedRecord& AppliedTracker::latest() const {
  if (latest_ == kAutoRecord) return auto_.record;
  if (latest_ == kModeRecord) return mode_.record;
  return latest_ >= 0 ? blocks_[latest_].record : kNothing;
}

std::optional<AppliedTracker::Millis> AppliedTracker::otherValuesSince() const {
  if (!auto_.active || auto_.record.state == Applied::Failed) return std::nullopt;
  return auto_.differingSince;
}

// A mode outside 0 to 2 is ignored whole: no record changes and automatic tracking goes on.
void AppliedTracker::blockWriteSent(int mode, const std::string& hex, Millis now) {
  if (mode < 0 || mode > 2) return;
  BlockTrack& t = blocks_[mode];
  // What travelled, read back the way the cooler's answer will be read, so values that
  // wrapped in their byte compare as sent.
  const std::vector<int> bytes = protocol::hexToValues(hex);
  // A command too short to parse is compared as a default Algorithm.
  t.sent = protocol::hasRequiredLength(bytes) ? protocol::parsingAlgorithm(bytes) : Algorithm{};
  t.record.hex = hex;
  t.sentAt = now;
  t.deadline = now + timing_.confirmWithin;
  set(t.record, Applied::Pending);
  latest_ = mode;
  mode_.active = false;
  mode_.deadline.reset();
  endAutomatic();
}

// Clearing the start of the differing frames matters as much as the flag: a later automatic
// command would otherwise inherit an old grace time.
void AppliedTracker::endAutomatic() {
  // The user took the cooler over: what it reports no longer answers the automatic command.
  auto_.active = false;
  auto_.deadline.reset();
  auto_.differingSince.reset();
  auto_.lastReported.reset();
  set(auto_.record, Applied::None);
}

void AppliedTracker::modeSwitchSent(int reportedMode, const std::string& hex, Millis now) {
  ModeTrack& m = mode_;
  m.sent = reportedMode;
  m.record.hex = hex;
  m.active = true;
  m.deadline = now + timing_.confirmWithin;
  m.lastReported.reset();
  set(m.record, Applied::Pending);
  latest_ = kModeRecord;
  endAutomatic();
}

void AppliedTracker::autoCommandSent(const std::string& hex, int waterPower, int fanPower,
                                     Millis now) {
  AutoTrack& a = auto_;
  // Powers are wrapped to a byte before they are compared with a frame: 300 becomes 44 and -1
  // becomes 255.
  const AutoValues sent{kReportedAutomaticMode, asByte(waterPower), asByte(fanPower)};
  // Must be worked out before a.sent is overwritten, or each command would seem to repeat the
  // last.
  const bool sameAsBefore = a.active && sent == a.sent;
  a.sent = sent;
  a.record.hex = hex;
  a.active = true;
  // Reset even where the state is kept below, so that commandAnswered() still takes the answer to
  // this repetition.
  a.answered = false;
  a.sentAt = now;
  a.deadline = now + timing_.confirmWithin;
  // differingSince is not reset here, so the grace time runs on across repeated commands instead
  // of starting over with each.
  a.lastReported.reset();
  latest_ = kAutoRecord;
  mode_.active = false;
  mode_.deadline.reset();
  // The control repeats its command every few seconds. A cooler that already confirmed the
  // same values, or that is known not to take them, keeps its state until a frame says
  // otherwise, so the mark does not blink with every repetition.
  switch (a.record.state) {
    case Applied::Confirmed:
      // Other values than the confirmed ones fall through to Pending, since the confirmation was
      // for the old ones.
      if (sameAsBefore) return;
      break;
    case Applied::Mismatch:
    case Applied::TimedOut:
    case Applied::NotFollowing:
      return;
    default:
      break;
  }
  set(a.record, Applied::Pending);
}

// Looks for the hex among the blocks, then the mode, then the automatic command, and the first
// match takes the answer. A block must still be Pending, so a second answer to the same write
// changes nothing there.
std::optional<int> AppliedTracker::commandAnswered(const std::string& hex, bool written,
                                                   Millis now) {
  for (int mode = 0; mode < 3; ++mode) {
    BlockTrack& t = blocks_[mode];
    if (t.record.state != Applied::Pending || t.record.hex != hex) continue;
    if (!written) {
      t.deadline.reset();
      set(t.record, Applied::Failed);
      return std::nullopt;
    }
    // Without read-back nothing is expected to arrive, so nothing can be late.
    t.deadline = readBack_ ? std::optional<Millis>(now + timing_.confirmWithin) : std::nullopt;
    set(t.record, Applied::Written);
    if (readBack_) return mode;
    return std::nullopt;
  }
  ModeTrack& m = mode_;
  if (m.active && m.record.state == Applied::Pending && m.record.hex == hex) {
    if (!written) m.deadline.reset();
    set(m.record, written ? Applied::Written : Applied::Failed);
    return std::nullopt;
  }
  AutoTrack& a = auto_;
  // Matched by `answered` and not by Pending, because a repeated command may keep Confirmed or
  // Mismatch. A refusal still turns such a record to Failed, while a success moves only a Pending
  // one.
  if (a.active && !a.answered && a.record.hex == hex) {
    a.answered = true;
    if (!written) {
      a.deadline.reset();
      set(a.record, Applied::Failed);
    } else if (a.record.state == Applied::Pending) {
      set(a.record, Applied::Written);
    }
  }
  return std::nullopt;
}

void AppliedTracker::blockRead(int mode, const Algorithm& held, Millis now) {
  // Time goes first, so a write whose deadline has passed becomes TimedOut before the read is
  // weighed; the read can still settle it as Confirmed or Mismatch.
  advance(now);
  if (mode < 0 || mode > 2) return;
  BlockTrack& t = blocks_[mode];
  switch (t.record.state) {
    case Applied::Written:
    case Applied::Confirmed:
    case Applied::Mismatch:
    case Applied::TimedOut: {
      // A read answered before the write was (pending) may show the old values; a failed
      // write stays failed whatever the cooler holds, so the user decides what to do.
      auto different = blockDifferences(t.sent, held);
      const Applied state = different.empty() ? Applied::Confirmed : Applied::Mismatch;
      t.deadline.reset();
      set(t.record, state, std::move(different));
      break;
    }
    default:
      break;
  }
}

void AppliedTracker::statusFrame(const AutoValues& reported, Millis now) {
  ModeTrack& m = mode_;
  if (m.active) {
    m.lastReported = reported.mode;
    if (reported.mode == m.sent) {
      m.deadline.reset();
      if (m.record.state != Applied::Failed) set(m.record, Applied::Confirmed);
    } else if (m.record.state == Applied::Confirmed || m.record.state == Applied::Mismatch) {
      // Switched since, on the cooler itself or by its own logic.
      set(m.record, Applied::Mismatch, {{"模式", m.sent, reported.mode}});
    }
    // Pending or written: a frame may have left the cooler before the switch arrived.
  }
  AutoTrack& a = auto_;
  if (!a.active) {
    advance(now);
    return;
  }
  // Kept even while a differing frame is not yet held against the command, because autoDeadline()
  // reports these values if nothing better arrives.
  a.lastReported = reported;
  if (reported == a.sent) {
    // One matching frame ends the run of differing ones, so the grace time starts from zero at the
    // next difference.
    a.differingSince.reset();
    a.deadline.reset();
    if (a.record.state != Applied::Failed) set(a.record, Applied::Confirmed);
  } else {
    // Only the first differing frame sets the start. With a grace of 15000 and a first difference
    // at 2000, the record becomes NotFollowing at 17000.
    if (!a.differingSince) a.differingSince = now;
    switch (a.record.state) {
      case Applied::Confirmed:
      case Applied::TimedOut:
      case Applied::Mismatch:
        set(a.record, Applied::Mismatch, autoDifferences(a.sent, reported));
        break;
      case Applied::NotFollowing:
        set(a.record, Applied::NotFollowing, autoDifferences(a.sent, reported));
        break;
      default:
        // Pending or written: a frame may have left the cooler before the command arrived,
        // so other values count only once the deadline has passed.
        break;
    }
  }
  // Runs after the comparison, so a matching frame that arrives just at the deadline confirms the
  // command before it can expire.
  advance(now);
}

// Expired deadlines are settled first, so a write that was already late stays TimedOut and only
// those still waiting become Failed. Confirmed records keep their state.
void AppliedTracker::linkDropped(Millis now) {
  advance(now);
  for (BlockTrack& t : blocks_) {
    if (t.record.state == Applied::Pending || t.record.state == Applied::Written) {
      t.deadline.reset();
      set(t.record, Applied::Failed);
    }
  }
  ModeTrack& m = mode_;
  if (m.record.state == Applied::Pending || m.record.state == Applied::Written) {
    set(m.record, Applied::Failed);
  }
  m.active = false;
  m.deadline.reset();
  AutoTrack& a = auto_;
  if (a.record.state == Applied::Pending || a.record.state == Applied::Written) {
    set(a.record, Applied::Failed);
  }
  a.active = false;
  a.deadline.reset();
  a.differingSince.reset();
  a.lastReported.reset();
}

// The deadline itself counts as expired: sent at 1000 with 5000 allowed, the command still waits
// at 5999 and expires at 6000. A frame seen since the send makes it a Mismatch with those values;
// silence makes it TimedOut.
void AppliedTracker::autoDeadline(Millis now) {
  AutoTrack& a = auto_;
  if (!a.deadline || now < *a.deadline) return;
  a.deadline.reset();
  // A repeated command may have set a deadline on a record that kept its settled state; that
  // deadline just lapses.
  if (a.record.state != Applied::Pending && a.record.state != Applied::Written) return;
  if (a.lastReported) {
    set(a.record, Applied::Mismatch, autoDifferences(a.sent, *a.lastReported));
  } else {
    set(a.record, Applied::TimedOut);
  }
}

void AppliedTracker::modeDeadline(Millis now) {
  ModeTrack& m = mode_;
  if (!m.deadline || now < *m.deadline) return;
  m.deadline.reset();
  if (m.record.state != Applied::Pending && m.record.state != Applied::Written) return;
  if (m.lastReported) {
    set(m.record, Applied::Mismatch, {{"模式", m.sent, *m.lastReported}});
  } else {
    set(m.record, Applied::TimedOut);
  }
}

void AppliedTracker::advance(Millis now) {
  modeDeadline(now);
  for (BlockTrack& t : blocks_) {
    if (!t.deadline || now < *t.deadline) continue;
    t.deadline.reset();
    if (t.record.state == Applied::Pending || t.record.state == Applied::Written) {
      set(t.record, Applied::TimedOut);
    }
  }
  // Comes before the grace check, so one late call can take a waiting command through Mismatch to
  // NotFollowing, and the caller sees only the last state.
  autoDeadline(now);
  AutoTrack& a = auto_;
  // A repeated command clears lastReported, so the differences already in the record stand in
  // until the next frame.
  if (a.active && a.differingSince && now - *a.differingSince >= timing_.grace &&
      a.record.state != Applied::Failed && a.record.state != Applied::NotFollowing) {
    set(a.record, Applied::NotFollowing,
        a.lastReported ? autoDifferences(a.sent, *a.lastReported) : a.record.different);
  }
}

}  // namespace polarune::app
