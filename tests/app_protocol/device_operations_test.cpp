// The device operations as the bridge sees them: the exact texts that arrive on channel
// "local" as "cmd" calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_fixture.h"

namespace polarune::app {
namespace {

using Texts = std::vector<std::string>;

// The twelve bytes that follow the difference in a new-protocol switch. They are the same for the
// three modes, so the cases below spell out just the first five bytes.
const std::string kTemperDiffTail = "02002a000002640000040030";

class DeviceOperationsTest : public BridgeFixture {};

TEST_F(DeviceOperationsTest, SwitchModeByProtocolAndDifference) {
  struct Case {
    const char* what;
    int version;
    int difference;  // of the mode being switched to
    int mode;
    Texts sent;
    int lastMode;
  };
  // The mode passed in counts from 0. The old protocol uses that number as it is, while the new
  // one adds one: expert, 2, is sent as 0x83 and stored as lastMode 3, and automatic, 3, becomes
  // 4. lastMode changes even where no command is sent.
  const std::vector<Case> cases = {
      {"old, entertainment",
       0,
       3,
       1,
       {"41001050060003"
        "64323701026404500600"},
       1},
      {"old, document",
       0,
       0,
       0,
       {"400010500a0000"
        "64323701025a04500600"},
       0},
      {"old, expert",
       0,
       7,
       2,
       {"42001032060007"
        "64323701026404500600"},
       2},
      {"old, negative difference skips the command", 0, -1, 0, {}, 0},
      {"old, automatic", 0, 3, 3, {}, 3},
      {"new, expert", 3, 7, 2, {"8300020107" + kTemperDiffTail}, 3},
      {"new, document", 3, 0, 0, {"8100020100" + kTemperDiffTail}, 1},
      {"new, negative difference skips the command", 3, -1, 0, {}, 1},
      {"new, automatic", 3, 3, 3, {}, 4},
      {"old, 256 never travels", 0, 256, 1, {}, 1},
      {"new, 256 never travels", 5, 256, 1, {}, 2},
  };
  for (const auto& c : cases) {
    // Cases share one Global, so each starts from a reset; sent() likewise empties the bridge's
    // record for the next case.
    global.reset();
    global.fan.version = c.version;
    // The settings of the other modes get 99, so taking the difference from the wrong one would
    // show up as 63 in the text.
    global.config.docModeDifference = c.mode == 0 ? c.difference : 99;
    global.config.entertainmentModeDifference = c.mode == 1 ? c.difference : 99;
    global.config.expertModeDifference = c.mode == 2 ? c.difference : 99;
    native.switchMode(c.mode);
    EXPECT_EQ(sent(), c.sent) << c.what;
    EXPECT_EQ(global.fan.lastMode, c.lastMode) << c.what;
  }
}

TEST_F(DeviceOperationsTest, SwitchModeAccordingTemperDiffOnlyForTheThreeModes) {
  global.config.docModeDifference = 3;
  global.config.entertainmentModeDifference = 4;
  global.config.expertModeDifference = 255;
  // The types here are the new protocol's, counted from 1, so 1 reads the document difference. 0,
  // 4 and -1 must send nothing, and 255 is the largest difference that still fits, sent as ff.
  for (int type : {0, 1, 2, 3, 4, -1}) native.switchModeAccordingTemperDiff(type);
  EXPECT_EQ(sent(), (Texts{"8100020103" + kTemperDiffTail, "8200020104" + kTemperDiffTail,
                           "83000201ff" + kTemperDiffTail}));
}

TEST_F(DeviceOperationsTest, AnOversizedDifferenceIsRefusedWithOneLine) {
  global.fan.version = 3;
  global.config.expertModeDifference = 300;
  // Capturing starts after the setup, so the output compared below is that of the switch alone.
  testing::internal::CaptureStdout();
  native.switchMode(2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sent(), Texts{});
  EXPECT_EQ(out, "log   info  mode difference 300 does not fit one byte; mode switch not sent\n");
  EXPECT_FALSE(NativeMethod::isValidModeDifference(300));
  EXPECT_TRUE(NativeMethod::isValidModeDifference(-1));
}

TEST_F(DeviceOperationsTest, TheOtherCommandsAreSentAsWritten) {
  global.expertAlgorithm.controlKind = 2;
  global.expertAlgorithm.coolValue = 30;
  global.expertAlgorithm.waterAlgorithm = 1;
  global.expertAlgorithm.waterMax = 80;
  global.expertAlgorithm.waterMin = 20;
  global.expertAlgorithm.waterParam = 300;
  global.expertAlgorithm.fanAlgorithm = 2;
  global.expertAlgorithm.fanParam = 60;

  testing::internal::CaptureStdout();
  native.sendPowerQuery();
  // Mode 3 has no block of its own: four calls, but just three read commands in the expected list.
  for (int mode : {0, 1, 2, 3}) native.sendBlockRead(mode);
  native.sendBlockWrite(2);
  native.sendBlockWrite(1);
  native.sendBleCmdByAutoMode(5, 42, 45, 1);
  native.sendStandby();
  native.sendFactoryReset();
  const std::string out = testing::internal::GetCapturedStdout();

  // A block write is three leading bytes followed by the block's 17. The second write shows a
  // default block, because the test fills in only the expert one.
  const Texts expected = {
      "4e000101",
      "810000",
      "820000",
      "830000",
      "830003021e015014012c02003c00000000000000",
      "8200030100020000000002000000000000000000",
      "840002010502002a000002002d000004001e0000",
      "60000188",
      "a20001",
  };
  EXPECT_EQ(sent(), expected);
  // Each command must be logged exactly once, in the order sent and with the same text.
  std::string lines;
  for (const auto& hex : expected) lines += "log   info  cmd " + hex + "\n";
  EXPECT_EQ(out, lines);
}

}  // namespace
}  // namespace polarune::app
