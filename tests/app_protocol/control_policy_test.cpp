// The control policy's gate: which cooler, mode and sample windows lead to a command and
// which windows a step uses up. The commands' values and their bytes on the channel are
// pinned in auto_control_test.cpp; this table pins the decision on its own, with nothing sent.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "control/control_policy.h"

namespace polarune::app {
namespace {

TEST(ControlPolicy, ActsOnlyOnAFullWindowOfACoolerInAutomaticMode) {
  enum class Sends { Nothing, ModeSwitch, Target };
  struct Case {
    const char* what;
    int version;
    int lastMode;
    std::size_t oldSamples;
    std::size_t newSamples;
    Sends sends;
    bool emptiesOld;
    bool emptiesNew;
  };
  const std::vector<Case> cases = {
      {"old cooler, automatic, full old window", 0, 3, 60, 0, Sends::ModeSwitch, true, false},
      {"old cooler, automatic, one sample short", 0, 3, 59, 0, Sends::Nothing, false, false},
      {"old cooler in expert mode", 0, 2, 60, 0, Sends::Nothing, true, false},
      {"old cooler, both windows full", 0, 3, 60, 5, Sends::ModeSwitch, true, true},
      {"new cooler, automatic, full new window", 3, 4, 0, 5, Sends::Target, false, true},
      {"new cooler, automatic, four samples", 3, 4, 0, 4, Sends::Nothing, false, false},
      {"new cooler in a block mode", 3, 2, 0, 5, Sends::Nothing, false, true},
      {"new cooler, full old window only", 3, 4, 60, 4, Sends::Nothing, true, false},
      {"old cooler with the new protocol's automatic mode", 0, 4, 0, 5, Sends::Nothing, false,
       true},
  };
  const Config settings;  // difference curve, safe rows; 70 °C lies in the entertainment band
  for (const Case& c : cases) {
    Fan status;
    status.version = c.version;
    status.lastMode = c.lastMode;
    const std::vector<double> oldWindow(c.oldSamples, 70.0);
    const std::vector<double> newWindow(c.newSamples, 70.0);
    const ControlDecision d = decideAutoControl({settings, status, oldWindow, newWindow});
    Sends sent = Sends::Nothing;
    if (d.command) {
      sent = std::holds_alternative<ModeSwitchDecision>(*d.command) ? Sends::ModeSwitch
                                                                    : Sends::Target;
    }
    EXPECT_EQ(sent, c.sends) << c.what;
    EXPECT_EQ(d.emptyOldWindow, c.emptiesOld) << c.what;
    EXPECT_EQ(d.emptyNewWindow, c.emptiesNew) << c.what;
    EXPECT_EQ(d.whyNone, "") << c.what;
  }
}

}  // namespace
}  // namespace polarune::app
