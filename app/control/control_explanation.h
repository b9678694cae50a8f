#pragma once
// Why the automatic control does what it does, as one line for the views ("CPU average
// 52.4 °C → temp diff 3, pump 42 %, fan 42 %, next in 3 s", or why nothing is sent). A pure
// function of the control's state, so the temperature page, the tray tooltip and D-Bus say
// the same, and a test can check it without a running loop.
#include <cstddef>
#include <optional>
#include <string>

#include "models/fan.h"

namespace polarune::app {

// The last command the automatic control sent, with the CPU average it came from.
struct LastAutoCommand {
  int kind = 1;  // 1 temperature difference, 2 temperature, 3 power
  int target = 0;
  int water = 0;
  int fan = 0;
  double cpuAverage = 0;
};

struct ControlExplanationInputs {
  bool connected = false;
  const Fan& fan;                   // version, lastMode, mode (-1: no status yet)
  std::size_t samplesInWindow = 0;  // the window of the cooler's protocol
  std::optional<LastAutoCommand> last;
  std::string settingFault;  // why a full window sent nothing, when a setting is at fault
};

// Translated with app::tr in the current language.
std::string explainControl(const ControlExplanationInputs& in);

}  // namespace polarune::app
