// The safe exit on a real engine with a stand-in bridge: what is sent, to whom, and that
// the control stops first; and the notes the tray shows.
#include "home_fixture.h"

#include "control/controller.h"
#include "control/safe_exit.h"
#include "control/status_notes.h"

#include <gmock/gmock.h>

namespace polarune::app {
namespace {

using namespace std::chrono_literals;

class SafeExitTest : public HomeTest {};

TEST_F(SafeExitTest, OnlyAConnectedCoolerGetsTheChosenMode) {
  struct Case {
    std::optional<int> mode;
    std::string connected;
    int generation;
    std::string command;  // "" = nothing sent
  };
  for (const Case& c : {Case{std::nullopt, "Cooler-S", 3, ""}, Case{1, "", 3, ""},
                        Case{1, "Cooler-S", 3, "82000201"}, Case{2, "Cooler-S", 3, "83000201"}}) {
    SCOPED_TRACE(c.command);
    Controller::instance().start();
    global.blueConnectName = c.connected;
    global.fan.version = c.generation;
    forgetCalls();
    int done = 0;
    ::testing::internal::CaptureStdout();
    const bool pending = SafeExit::start(c.mode, [&] { ++done; });
    pump();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(Controller::instance().running());
    EXPECT_EQ(pending, !c.command.empty());
    const auto cmds = calls("cmd");
    if (c.command.empty()) {
      EXPECT_TRUE(cmds.empty());
      EXPECT_EQ(done, 0);
      continue;
    }
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].argument.rfind(c.command, 0), 0u) << cmds[0].argument;
    EXPECT_EQ(done, 1);
    EXPECT_THAT(out, ::testing::HasSubstr("exit mode " + std::to_string(*c.mode) +
                                          " for Cooler-S: written"));
    // The time bound does not finish it twice.
    advance(3000ms);
    EXPECT_EQ(done, 1);
  }
}

TEST(StatusNotesTest, NotesKeepTheirOrderAndTellOnlyChanges) {
  StatusNotes& notes = StatusNotes::instance();
  notes.clearAll();
  int changes = 0;
  Subscription s = notes.changed.listen([&](int) { ++changes; });
  notes.set("applied", {"Curve applied"});
  notes.set("alerts", {"CPU 95 ℃", StatusNote::Kind::Alert});
  notes.set("applied", {"Curve applied"});  // the same: no change
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(notes.hasAlert());
  ASSERT_EQ(notes.notes().size(), 2u);
  EXPECT_EQ(notes.notes()[0].first, "applied");
  notes.clear("alerts");
  EXPECT_FALSE(notes.hasAlert());
  notes.clear("alerts");
  EXPECT_EQ(changes, 3);
  notes.clearAll();
}

}  // namespace
}  // namespace polarune::app
