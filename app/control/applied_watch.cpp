/*
 * Feeds one AppliedTracker from the control's signals and passes its changes on. The handlers that
 * start() subscribes wrap their tracker calls in step(), which compares the records before and
 * after, updates the status note and publishes on `changed`. Loop ticks call poll(), so deadlines
 * pass even when the cooler is silent. A block write that was taken leads to a read command, whose
 * answer comes back as a frame and settles the record.
 */
#include "control/applied_watch.h"

#include <array>
#include <chrono>
#include <utility>

#include "common/global.h"
#include "common/mode_block.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "common/storage_manager.h"
#include "control/control_signals.h"
#include "control/status_notes.h"
#include "protocol/frame_parsing.h"

namespace polarune::app {

namespace {

constexpr const char* kReadBackKey = "applied/readBack";
constexpr const char* kGraceKey = "applied/graceSeconds";
constexpr int kDefaultGraceSeconds = 15;

// No store and no stored value look the same to the callers, which then use their defaults.
std::optional<std::string> storedText(const char* key) {
  auto* store = StorageManager::sharedPreferences();
  return store ? store->getString(key) : std::nullopt;
}

}  // namespace

AppliedWatch& AppliedWatch::instance() {
  static AppliedWatch watch;
  return watch;
}

// Only the exact text "0" turns read-back off; a missing or odd value leaves it on.
bool AppliedWatch::readBackSetting() {
  const auto v = storedText(kReadBackKey);
  return !v || *v != "0";
}

void AppliedWatch::setReadBackSetting(bool on) {
  if (auto* store = StorageManager::sharedPreferences()) {
    store->setString(kReadBackKey, on ? "1" : "0");
  }
}

int AppliedWatch::graceSecondsSetting() {
  const auto v = storedText(kGraceKey);
  if (!v) return kDefaultGraceSeconds;
  try {
    // std::stoi stops at the first character that is no digit, so "15s" would pass as 15;
    // comparing the count used (2) with the length (3) rejects it. Text without a number, or one
    // too large for an int, throws and ends at the default too.
    std::size_t used = 0;
    const int seconds = std::stoi(*v, &used);
    // A grace time of nothing would call every command not followed at its first frame.
    if (used == v->size() && seconds >= 1 && seconds <= 3600) return seconds;
  } catch (const std::exception&) {
  }
  return kDefaultGraceSeconds;
}

void AppliedWatch::setClock(Clock clock) { clock_ = std::move(clock); }

AppliedWatch::Millis AppliedWatch::now() const {
  if (clock_) return clock_();
  return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

// The tracker's times may come from a replaced clock, so only the age is carried over: a start at
// 4000 with the clock at 10000 gives a point six seconds before the steady clock's present.
std::optional<std::chrono::steady_clock::time_point> AppliedWatch::otherValuesSince() const {
  const auto since = tracker_.otherValuesSince();
  if (!since) return std::nullopt;
  const auto offset =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(now() - *since);
  return std::chrono::steady_clock::now() - offset;
}

// The states are copied first because block() and automatic() return references into the tracker
// that `change` alters. The revision check skips the comparisons for the many steps, such as
// ticks, that change nothing.
void AppliedWatch::step(const std::function<void()>& change) {
  std::array<Applied, 3> blocks{};
  std::array<std::vector<HeldDifference>, 3> blockDifferent;
  for (int m = 0; m < 3; ++m) {
    blocks[m] = tracker_.block(m).state;
    blockDifferent[m] = tracker_.block(m).different;
  }
  const AppliedRecord automatic = tracker_.automatic();
  const unsigned revision = tracker_.revision();
  change();
  if (tracker_.revision() == revision) return;
  for (int m = 0; m < 3; ++m) {
    const AppliedRecord& r = tracker_.block(m);
    if (r.state != blocks[m] || r.different != blockDifferent[m]) {
      changed.publish(AppliedChange{m, r.state});
    }
  }
  const AppliedRecord& a = tracker_.automatic();
  if (a.state != automatic.state || a.different != automatic.different) {
    // The note is set before publishing, so a listener that reads the status notes finds the new
    // text.
    showInStatusNotes();
    changed.publish(AppliedChange{-1, a.state});
  }
}

void AppliedWatch::showInStatusNotes() const {
  // The tray's tooltip tells whether the cooler follows the automatic control; a cooler
  // that does not is shown, not alarmed (the alerts decide that).
  const AppliedRecord& a = tracker_.automatic();
  // None means no automatic command applies, so the line is removed instead of saying that nothing
  // was sent.
  if (a.state == Applied::None) {
    StatusNotes::instance().clear(kStatusNoteKey);
  } else {
    StatusNotes::instance().set(kStatusNoteKey, {appliedDescription(a), StatusNote::Kind::Info});
  }
}

void AppliedWatch::poll() {
  step([this] { tracker_.advance(now()); });
}

void AppliedWatch::start() {
  // Drops the earlier subscriptions; without this a second start would handle each signal twice.
  stop();
  // The tracker is replaced whole, so its revision also starts again at 0. The grace setting is at
  // most 3600 seconds, so the product fits an int.
  tracker_ = AppliedTracker(AppliedTracker::Timing{
      AppliedTracker::Millis(5000), AppliedTracker::Millis(graceSecondsSetting() * 1000)});
  tracker_.setReadBack(readBackSetting());

  ControlSignals& control = ControlSignals::instance();
  subscriptions_.push_back(control.blockWriteSent.listen([this](const BlockWriteSent& s) {
    step([&] { tracker_.blockWriteSent(s.mode, s.hex, now()); });
  }));
  subscriptions_.push_back(control.modeSwitchSent.listen([this](const ModeSwitchSent& s) {
    step([&] { tracker_.modeSwitchSent(s.reportedMode, s.hex, now()); });
  }));
  subscriptions_.push_back(control.autoCommandSent.listen([this](const AutoCommandSent& s) {
    step([&] { tracker_.autoCommandSent(s.hex, s.waterPower, s.fanPower, now()); });
  }));
  // Shared by the written and failed signals. The mode to read is carried out of step(), so the
  // read is sent after the Written state has been published.
  const auto answered = [this](const std::string& hex, bool written) {
    std::optional<int> readBack;
    step([&] { readBack = tracker_.commandAnswered(hex, written, now()); });
    // Only once the write was taken: a refused write is never followed by anything, and the
    // read travels behind the write, so its answer shows the block the write left.
    if (readBack) NativeMethod::instance().sendBlockRead(*readBack);
  };
  subscriptions_.push_back(control.commandWritten.listen(
      [answered](const CommandWritten& c) { answered(c.hex, true); }));
  subscriptions_.push_back(
      control.commandFailed.listen([answered](const CommandFailed& c) { answered(c.hex, false); }));
  subscriptions_.push_back(control.frameRead.listen([this](const FrameRead& f) {
    if (f.kind == protocol::kNewStatusFrame) {
      // The signal is used only for the frame's kind; the values come from Global, which must
      // already hold the parsed frame when the signal is sent.
      const Fan& fan = Global::instance().fan;
      step([&] { tracker_.statusFrame({fan.mode, fan.waterPower, fan.fanPower}, now()); });
    } else if (const auto mode = protocol::blockModeOfFrame(f.kind)) {
      const Algorithm& held = blockOfMode(std::as_const(Global::instance()), *mode);
      step([&] { tracker_.blockRead(*mode, held, now()); });
    }
  }));
  subscriptions_.push_back(control.tick.listen([this](const LoopTick&) { poll(); }));
  subscriptions_.push_back(control.watchdogDrop.listen(
      [this](const WatchdogDrop&) { step([&] { tracker_.linkDropped(now()); }); }));
  subscriptions_.push_back(NativeMethod::instance().disConnected().listen(
      [this](const NoArguments&) { step([&] { tracker_.linkDropped(now()); }); }));
}

// The tracker is left as it is, so the last records can still be read until the next start.
void AppliedWatch::stop() {
  subscriptions_.clear();
  StatusNotes::instance().clear(kStatusNoteKey);
}

std::string appliedDescription(const AppliedRecord& record) {
  switch (record.state) {
    case Applied::None:
      return trStd("尚未发送");
    case Applied::Pending:
      return trStd("已发送，等待设备应答");
    case Applied::Written:
      return trStd("设备已接收，等待确认");
    case Applied::Confirmed:
      return trStd("设备已确认");
    case Applied::Failed:
      return trStd("写入失败，未重试");
    case Applied::TimedOut:
      return trStd("设备未及时确认");
    case Applied::Mismatch:
    case Applied::NotFollowing:
      break;
  }
  // Only Mismatch and NotFollowing get here. Each difference adds a line with the held value
  // first: held 40 against sent 60 reads "水泵功率 40 (已发送 60)" before translation.
  std::string text =
      trStd(record.state == Applied::Mismatch ? "设备保存的值不同" : "设备未跟随自动控制");
  for (std::size_t i = 0; i < record.different.size(); ++i) {
    const HeldDifference& d = record.different[i];
    text += "\n";
    text += trStd(d.field) + " " + std::to_string(d.held) + " (" + trStd("已发送") + " " +
            std::to_string(d.sent) + ")";
  }
  return text;
}

}  // namespace polarune::app
