/*
 * Keeps figures on the link to the cooler and gives them out as a snapshot or as short text.
 * watch() ties the control's and the bridge's signals to the handlers that update the members;
 * snapshot() then decides what still counts at the moment of asking, and the summary is built from
 * that. Nothing here is locked, so events and reads must not overlap.
 */
#include "history/link_health.h"

#include <QDateTime>

#include "common/my_localizations.h"
#include "common/native_method.h"
#include "control/control_signals.h"

namespace polarune::app::history {

namespace {
constexpr std::int64_t kMinuteMs = 60'000;
}

LinkHealth::LinkHealth(std::function<std::int64_t()> nowMs) : nowMs_(std::move(nowMs)) {
  if (!nowMs_) nowMs_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void LinkHealth::watch() {
  // A second call must not subscribe again, or each frame and failed command would count twice.
  if (!subscriptions_.empty()) return;
  ControlSignals& control = ControlSignals::instance();
  NativeMethod& native = NativeMethod::instance();
  subscriptions_.push_back(control.frameRead.listen([this](const FrameRead&) { onFrame(); }));
  subscriptions_.push_back(
      control.watchdogDrop.listen([this](const WatchdogDrop&) { onDisconnected(); }));
  subscriptions_.push_back(
      control.commandFailed.listen([this](const CommandFailed&) { onCommandFailed(); }));
  // The link is marked connected before the signal strength is asked for, because an answer is
  // dropped while connected_ is false.
  subscriptions_.push_back(native.connected().listen([this](const std::string& name) {
    onConnected(name);
    askRssi();
  }));
  // A scan while connected may have heard the cooler again.
  subscriptions_.push_back(native.scanResult().listen([this](const ScanResult&) {
    if (connected_) askRssi();
  }));
  subscriptions_.push_back(
      native.disConnected().listen([this](const NoArguments&) { onDisconnected(); }));
  // A link the control gave up on itself (after wake, when the bridge says it is gone).
  subscriptions_.push_back(control.link.listen([this](const LinkChanged& l) {
    if (!l.connected) onDisconnected();
  }));
  subscriptions_.push_back(control.sleep.listen(
      [this](const SleepChanged& s) { onSleeping(s.phase != SleepPhase::Awake); }));
}

void LinkHealth::onSleeping(bool sleeping) { sleeping_ = sleeping; }

// Gives the local calendar day as one number, so the daily counts turn over at local midnight, not
// at UTC midnight.
std::int64_t LinkHealth::dayOf(std::int64_t utcMs) {
  return QDateTime::fromMSecsSinceEpoch(utcMs).date().toJulianDay();
}

void LinkHealth::onConnected(const std::string& name) {
  const std::int64_t now = nowMs_();
  if (connected_ && name == name_) return;  // the same link announced again
  // The first connection is not a reconnect. With a count of 3 left from yesterday, the first
  // reconnect today sets both counters to 0 and then raises one of them to 1.
  if (hadConnection_) {
    const std::int64_t today = dayOf(now);
    if (today != reconnectDay_) {
      reconnects_ = 0;
      wakeReconnects_ = 0;
    }
    reconnectDay_ = today;
    ++(sleeping_ ? wakeReconnects_ : reconnects_);
  }
  hadConnection_ = true;
  connected_ = true;
  name_ = name;
  connectedSince_ = now;
  frames_.clear();
  lastFrame_.reset();
}

void LinkHealth::onDisconnected() {
  connected_ = false;
  rssi_.reset();
}

void LinkHealth::onFrame() {
  const std::int64_t now = nowMs_();
  frames_.push_back(now);
  lastFrame_ = now;
  forgetOldFrames(now);
}

void LinkHealth::askRssi() {
  // The answer may come after this object is gone, so the lambda holds its own share of the alive
  // flag and tests it before it touches a member.
  NativeMethod::instance().getRssi([this, alive = alive_](std::optional<int> dBm) {
    if (*alive && connected_) onRssi(dBm);
  });
}

void LinkHealth::onCommandFailed() { ++failedCommands_; }

void LinkHealth::onRssi(std::optional<int> dBm) { rssi_ = dBm; }

// Drops times from the front, the oldest end, until one is less than a minute old: a frame at
// 10,000 ms still counts at 69,999 and is gone at 70,000.
void LinkHealth::forgetOldFrames(std::int64_t now) const {
  while (!frames_.empty() && frames_.front() <= now - kMinuteMs) frames_.pop_front();
}

LinkHealthSnapshot LinkHealth::snapshot() const {
  const std::int64_t now = nowMs_();
  forgetOldFrames(now);
  LinkHealthSnapshot s;
  s.connected = connected_;
  s.coolerName = connected_ ? name_ : std::string();
  if (connected_) s.connectedSinceMs = connectedSince_;
  s.framesLastMinute = connected_ ? static_cast<int>(frames_.size()) : 0;
  // The clock can be set back after a frame came; the age then reads 0 instead of going negative.
  if (connected_ && lastFrame_) s.lastFrameAgeMs = std::max<std::int64_t>(0, now - *lastFrame_);
  // The counters are cleared by the next reconnect, not by midnight, so a count from another day
  // is shown as 0 here.
  s.reconnectsToday = dayOf(now) == reconnectDay_ ? reconnects_ : 0;
  s.wakeReconnectsToday = dayOf(now) == reconnectDay_ ? wakeReconnects_ : 0;
  s.failedCommands = failedCommands_;
  s.rssi = connected_ ? rssi_ : std::nullopt;
  return s;
}

QStringList LinkHealth::summarySegments() const {
  const LinkHealthSnapshot s = snapshot();
  if (!s.connected) return {};
  QStringList segments{app::tr("每分钟状态帧") + " " + QString::number(s.framesLastMinute)};
  if (s.lastFrameAgeMs) {
    segments << " · " + app::tr("最近一帧") + " "
             << QString::number(static_cast<double>(*s.lastFrameAgeMs) / 1000.0, 'f', 1) << " s";
  }
  segments << " · " + app::tr("今日重连") + " " + QString::number(s.reconnectsToday);
  if (s.wakeReconnectsToday > 0) {
    segments << " · " + app::tr("唤醒后重连") + " " + QString::number(s.wakeReconnectsToday);
  }
  if (s.rssi) segments << " · RSSI " + QString::number(*s.rssi) + " dBm";
  return segments;
}

std::string LinkHealth::summary() const { return summarySegments().join(QString()).toStdString(); }

}  // namespace polarune::app::history
