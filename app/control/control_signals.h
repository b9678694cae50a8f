#pragma once

// What the running control reports to the parts that watch it from outside the screens
// (history, alerts, the tray, the scripting interface). Unlike the event bus, whose events
// only say "redraw from Global", these carry the values of the moment, and publishing during
// another delivery is allowed: an observer never changes what the control does or prints.
//
// Everything is published on the UI thread, after the state in Global has been updated.

#include <string>

#include "common/subscription.h"
#include "control/sleep_decision.h"

namespace polarune::app {

// One loop tick with a CPU reading, published after the automatic control has run.
struct LoopTick {
  double cpuTemperature = 0;
};

// A frame that could be read (long enough for its kind), after Global holds its values.
struct FrameRead {
  int kind = 0;
};

// The link watchdog gave up on a cooler that sent no status frame for ten ticks.
struct WatchdogDrop {
  std::string coolerName;
};

// An automatic-control command handed to the bridge.
struct AutoCommandSent {
  int kind = 0;  // 1 temperature difference, 2 temperature, 3 power
  int target = 0;
  int waterPower = 0;
  int fanPower = 0;
  std::string hex;
  double cpuAverage = 0;  // the CPU average the command was computed from
};

// A command the bridge did not write (error, no reply, or "not written").
struct CommandFailed {
  std::string hex;
};

// The bridge reported the link up ("connected", after the name is stored in the settings) or
// down ("disConnected"). The home page redraws on the first.
struct LinkChanged {
  bool connected = false;
  std::string coolerName;  // "" when down
};

// A command the bridge answered as written.
struct CommandWritten {
  std::string hex;
};

// A parameter block write of mode 0 document, 1 entertainment, 2 expert handed to the bridge.
struct BlockWriteSent {
  int mode = 0;
  std::string hex;
};

// The program's part in the machine's sleep moved on (handing over, asleep, reconnecting
// after wake, awake again).
struct SleepChanged {
  SleepPhase phase = SleepPhase::Awake;
};

// A mode switch of a new-protocol cooler handed to the bridge: a mode chosen by hand (the
// tray, a script, the exit setting), reported back by the cooler as `reportedMode` (1
// document, 2 entertainment, 3 expert).
struct ModeSwitchSent {
  int reportedMode = 0;
  std::string hex;
};

// A mode chosen by hand (screens, tray, D-Bus, polarune-ctl), as the cooler numbers it:
// 1 document, 2 entertainment, 3 expert, 4 automatic. The rules give way to it.
struct HandChoice {
  int coolerMode = 0;
};

// The automatic control had a full sample window and sent nothing because a setting is at
// fault (the line says which); "" when a later window sent a command again.
struct AutoSkipped {
  std::string why;
};

class ControlSignals {
 public:
  static ControlSignals& instance();

  Broadcast<LoopTick> tick;
  Broadcast<FrameRead> frameRead;
  Broadcast<WatchdogDrop> watchdogDrop;
  Broadcast<AutoCommandSent> autoCommandSent;
  Broadcast<CommandFailed> commandFailed;
  Broadcast<LinkChanged> link;
  Broadcast<CommandWritten> commandWritten;
  Broadcast<BlockWriteSent> blockWriteSent;
  Broadcast<SleepChanged> sleep;
  Broadcast<ModeSwitchSent> modeSwitchSent;
  // Every tick of the loop, before the CPU reading is asked for (with or without a reading).
  Broadcast<int> beat;
  Broadcast<HandChoice> handChoice;
  Broadcast<AutoSkipped> autoSkipped;
};

}  // namespace polarune::app
