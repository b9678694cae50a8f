#pragma once

// The running control, one per process. It owns the periodic loop from start-up until the
// process ends, whether a window is shown, hidden in the tray or was never opened
// (`--background`). The views (home page, tray icon) and scripts reach the cooler through it
// and read its state from it; nothing here needs widgets.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace polarune::app {

class ControlLoop;

// What the views show of the control at a glance.
struct ControlState {
  bool running = false;         // the loop is ticking
  std::string connectedName;    // "" when no cooler is connected
  bool autoConnect = false;     // the auto-connect switch
  std::string autoConnectName;  // the remembered cooler ("" when none), also while the switch
                                // is off
  int generation = 0;           // 0 = old protocol (or nothing heard yet)
  bool hasStatus = false;       // a status frame has been read since the link came up
  std::string modeKey;          // translation key of the mode name
  int lastMode = 0;             // as the cooler reports it (new protocol: 1..3 = the three
                                // own modes, 4 = automatic)
  double cpuTemperature = 0;
  std::optional<int> waterTemperature;  // none while unknown
};

class Controller {
 public:
  static Controller& instance();

  // Creates and starts the loop; the start time counts as the last link loss. Once: a
  // second call does nothing.
  void start();
  // Stops the loop (process end; tests). start() makes a fresh one.
  void stop();
  bool running() const { return static_cast<bool>(loop_); }
  // The running loop, or nullptr.
  ControlLoop* loop() { return loop_.get(); }

  ControlState state() const;

  // Around the machine's sleep (ControlLoop::suspend / resume); nothing without a loop.
  void suspend();
  void resume();

  // The same operations the screens use. Each answers "" when it went ahead, or why nothing
  // was sent (a sentence for the user or a script). A mode chosen here is the user's choice:
  // the rules give way to it.
  // `mode` 0..2: document, entertainment, expert; kAutomatic hands the cooler to the
  // automatic control at once, as the temperature settings' "apply" does. Refused while no
  // cooler is connected or it has not reported its status yet (its protocol is unknown).
  static constexpr int kAutomatic = 3;
  std::string switchMode(int mode);
  // The automatic switching's road to the same switch: `coolerMode` as the cooler numbers it
  // (1..3 document..expert, 4 automatic, 8 standby); not a choice by hand.
  void switchForRule(int coolerMode);
  // The cooler's mode as it numbers it (see switchForRule), once a status frame told it.
  std::optional<int> coolerMode() const;
  // Connects the named cooler; an empty name means the auto-connect cooler. Refused when the
  // last scan did not find a cooler of that name (a scan is started then, so a later attempt
  // may find it).
  std::string connect(const std::string& name = {});
  void disconnect();

 private:
  Controller() = default;
  std::unique_ptr<ControlLoop> loop_;
};

}  // namespace polarune::app
