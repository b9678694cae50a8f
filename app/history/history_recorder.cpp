/*
 * Turns signals from the control and the bridge into history: each loop tick is handed on as one
 * sample, and link or command changes become events. The callbacks share three memories, namely
 * whether a frame has come on the present link, the last mode and the last automatic command, and
 * these decide which readings are filled in and which repeats are left out. The callbacks capture
 * this and the store is held by reference, so the store must outlive the recorder.
 */
#include "history/history_recorder.h"

#include "common/global.h"
#include "common/native_method.h"
#include "control/control_signals.h"

namespace polarune::app::history {

HistoryRecorder::HistoryRecorder(HistoryStore& store) : store_(store) {
  ControlSignals& control = ControlSignals::instance();
  NativeMethod& native = NativeMethod::instance();
  subscriptions_.push_back(control.tick.listen(
      [this](const LoopTick& t) { store_.record(sampleNow(t.cpuTemperature)); }));
  subscriptions_.push_back(control.frameRead.listen([this](const FrameRead&) {
    frameSinceConnect_ = true;
    const int mode = Global::instance().fan.mode;
    // An event needs a known mode on both sides. After start or a disconnect lastMode_ is -1, so a
    // first frame with mode 2 only sets the baseline; a later 3 records "2 -> 3".
    if (mode >= 0 && mode != lastMode_ && lastMode_ >= 0) {
      store_.addEvent("mode", std::to_string(lastMode_) + " -> " + std::to_string(mode), mode);
    }
    if (mode >= 0) lastMode_ = mode;
  }));
  subscriptions_.push_back(control.watchdogDrop.listen([this](const WatchdogDrop& d) {
    frameSinceConnect_ = false;
    store_.addEvent("watchdog", d.coolerName);
  }));
  subscriptions_.push_back(control.autoCommandSent.listen([this](const AutoCommandSent& c) {
    // The control repeats its command every few seconds; only a change is worth a row.
    const std::array<int, 4> key{c.kind, c.target, c.waterPower, c.fanPower};
    if (key == lastCommand_) return;
    lastCommand_ = key;
    store_.addEvent("auto_command",
                    "kind " + std::to_string(c.kind) + " target " + std::to_string(c.target) +
                        " pump " + std::to_string(c.waterPower) + " fan " +
                        std::to_string(c.fanPower),
                    c.target);
  }));
  subscriptions_.push_back(native.connected().listen([this](const std::string& name) {
    frameSinceConnect_ = false;
    store_.addEvent("connect", name);
  }));
  subscriptions_.push_back(native.disConnected().listen([this](const NoArguments&) {
    frameSinceConnect_ = false;
    lastMode_ = -1;
    store_.addEvent("disconnect", "");
  }));
}

Sample HistoryRecorder::sampleNow(double cpuTemperature) const {
  const Global& g = Global::instance();
  Sample s;
  s.timeMs = store_.now();
  s[Metric::Cpu] = cpuTemperature;
  s.connected = !g.blueConnectName.empty();
  // Between connecting and the first frame only the CPU reading is filled in, since what Global
  // holds for the fan has not yet been reported over this link.
  if (s.connected && frameSinceConnect_) {
    const Fan& f = g.fan;
    // An unknown reading is stored as NULL, never as 0.
    if (f.hotTemp) s[Metric::Water] = *f.hotTemp;
    if (f.envTemp) s[Metric::Ambient] = *f.envTemp;
    s[Metric::PlateLeft] = f.letftPanelTemp;
    s[Metric::PlateRight] = f.rightPanelTemp;
    s[Metric::Pump] = f.waterPower;
    s[Metric::Fan] = f.fanPower;
    if (f.mode >= 0) s.mode = f.mode;
  }
  return s;
}

}  // namespace polarune::app::history
