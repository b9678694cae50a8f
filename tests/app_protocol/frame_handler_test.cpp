// Frames from the cooler through the frame handler into Global and onto the event bus.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "common/events.h"
#include "common/log_util.h"
#include "protocol/frame_handler.h"

namespace polarune::app {
namespace {

using Frame = std::vector<int>;

// A frame of `length` bytes of kind `kind` with the given bytes set.
Frame frame(int kind, std::size_t length, const std::map<int, int>& bytes) {
  // Nothing here is bounds-checked: length must be at least 1, and each index in the map must lie
  // below it.
  Frame f(length, 0);
  f[0] = kind;
  for (auto [at, value] : bytes) f[at] = value;
  return f;
}

// Old-protocol status (kind 73, sub-kind 17): temperatures 11, 12, 13 of the three modes,
// plates 30 and 31, mode 2, panel 25, ambient 26, water 33.
Frame oldStatus(int subKind = 17) {
  // The values differ from one another, so a reader that mixes up two bytes fails. Byte 17 is the
  // last one read, which makes 18 the shortest complete length.
  return frame(0x49, 18,
               {{2, subKind},
                {3, 11},
                {4, 12},
                {5, 13},
                {10, 30},
                {11, 31},
                {13, 2},
                {14, 25},
                {16, 26},
                {17, 33}});
}

// New-protocol status (kind 192): generation `version`, mode 4, plates 20 and 21, ambient 27,
// water 34, pump 42, fan 45.
Frame newStatus(int version = 3) {
  // Ambient and water are one higher than in oldStatus, 27 and 34 against 26 and 33, so a test
  // that sends both frames can tell which one supplied the value.
  return frame(0xc0, 15,
               {{2, version}, {3, 4}, {4, 20}, {5, 21}, {8, 27}, {9, 34}, {13, 42}, {14, 45}});
}

// Makes a frame one byte too short for its kind. The argument must not be empty.
Frame withoutLastByte(Frame f) {
  f.pop_back();
  return f;
}

// Bytes 7 and 8 hold the first firmware number as whole and tenth, so (7, 5) reads as 7.5. Bytes 9
// and 10 hold the second one, fixed at 2.1.
Frame deviceInfo(int whole, int tenth) {
  return frame(0xc2, 11, {{1, 0xaa}, {7, whole}, {8, tenth}, {9, 2}, {10, 1}});
}

// Feeds frames straight to the handler and records the name of every event raised on the bus.
// frameCount belongs to the test and the handler advances it, so its starting value decides
// whether the start-up queries go out.
class FrameHandlerTest : public BridgeFixture {
 protected:
  void SetUp() override {
    // The base class must run first: it resets Global, which would otherwise wipe the name set on
    // the next line.
    BridgeFixture::SetUp();
    global.blueConnectName = "Cooler-7";  // most tests: the name is known already
    frameCount = 1;                       // and the start-up queries are done
    subscription = eventBus.on([this](const Event& e) {
      events.push_back(e.name());
      // The cast gives null for other events, so connectedName stays empty until a cooler is
      // announced.
      if (auto* c = dynamic_cast<const BleConnectedEvent*>(&e)) connectedName = c->bleName;
    });
  }
  void TearDown() override {
    // The listener writes into this fixture, so it must be gone before the fixture is destroyed.
    subscription.cancel();
    // The flag is static and one test turns it on; left on, it would add debug lines to the output
    // that later tests capture.
    LogUtil::debuggable = false;
    BridgeFixture::TearDown();
  }
  void handle(const Frame& f) { FrameHandler::handle(f, frameCount); }

  int frameCount = 0;
  Subscription subscription;
  std::vector<std::string> events;
  std::optional<std::string> connectedName;
};

TEST_F(FrameHandlerTest, FirstFrameAsksForPowerAndTheThreeBlocksOnce) {
  // With the count at 0 the first frame sets off the queries. The second arrives with the count at
  // 1 and adds none, so four texts are expected and not eight.
  frameCount = 0;
  handle(Frame{0x55});
  handle(Frame{0x55});
  EXPECT_EQ(sent(), (std::vector<std::string>{"4e000101", "810000", "820000", "830000"}));
  EXPECT_EQ(frameCount, 2);
}

TEST_F(FrameHandlerTest, AFrameWithoutAKnownNameAnnouncesTheConnectedCooler) {
  global.blueConnectName = "";
  handle(Frame{0x55});
  // The name comes from the bridge's answer, so the event appears once that reply has run on the
  // UI side.
  deliverReplies();
  EXPECT_EQ(events, std::vector<std::string>{"BleConnectedEvent"});
  EXPECT_EQ(connectedName, "Cooler-7");

  events.clear();
  global.blueConnectName = "Cooler-7";
  handle(Frame{0x55});
  deliverReplies();
  EXPECT_TRUE(events.empty());
}

TEST_F(FrameHandlerTest, OldStatusFrameFillsTheStatusRecord) {
  // A filled cmdCount makes the clearing visible: a status frame that is accepted empties it.
  global.cmdCount = {1, 1, 1};
  handle(oldStatus());
  const Fan& fan = global.fan;
  EXPECT_TRUE(global.cmdCount.empty());
  EXPECT_EQ(fan.panelTemp, 25);
  EXPECT_EQ(fan.mode, 2);
  EXPECT_EQ(fan.lastMode, 2);
  EXPECT_EQ(fan.docTemp, 11);
  EXPECT_EQ(fan.movieTemp, 12);
  EXPECT_EQ(fan.experTemp, 13);
  EXPECT_EQ(fan.envTemp, 26);
  EXPECT_EQ(fan.hotTemp, 33);
  EXPECT_EQ(fan.letftPanelTemp, 30);
  EXPECT_EQ(fan.rightPanelTemp, 31);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(frameCount, 2);
}

TEST_F(FrameHandlerTest, OldStatusFrameOfAnotherSubKindChangesNothingButCounts) {
  global.cmdCount = {1, 1};
  handle(oldStatus(16));
  // Sub-kind 16 is dropped before anything is stored: cmdCount keeps its entries, and mode and
  // panel temperature keep their starting values -1 and 0. Only the frame count moves on.
  EXPECT_EQ(global.cmdCount.size(), 2u);
  EXPECT_EQ(global.fan.mode, -1);
  EXPECT_EQ(global.fan.panelTemp, 0);
  EXPECT_EQ(frameCount, 2);

  // Sub-kind 18 is accepted as well, so the check must not be narrowed to 17.
  handle(oldStatus(18));
  EXPECT_EQ(global.fan.panelTemp, 25);
}

TEST_F(FrameHandlerTest, OldStatusFrameOnANewProtocolCoolerLeavesTheModeAlone) {
  global.fan.version = 3;
  global.fan.mode = 4;
  global.fan.lastMode = 4;
  // The frame says mode 2, but once the version is a new-protocol one that byte is not used. The
  // temperatures are still taken.
  handle(oldStatus());
  EXPECT_EQ(global.fan.mode, 4);
  EXPECT_EQ(global.fan.lastMode, 4);
  EXPECT_EQ(global.fan.panelTemp, 25);
  EXPECT_EQ(global.fan.letftPanelTemp, 30);
}

TEST_F(FrameHandlerTest, NewStatusFrameFillsTheStatusRecordAndReportsAVersionChangeOnce) {
  global.cmdCount = {1, 1, 1};
  testing::internal::CaptureStdout();
  // The version starts at 0, so the first frame changes it to 3 and raises the event. The second
  // brings the same version and raises none; the 5 further down is a change again.
  handle(newStatus(3));
  handle(newStatus(3));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(events, std::vector<std::string>{"DeviceVerChangeEvent"});
  // One frame a second: its line is a debug line, printed only with debug lines on.
  EXPECT_EQ(out, "");
  const Fan& fan = global.fan;
  EXPECT_TRUE(global.cmdCount.empty());
  EXPECT_EQ(fan.version, 3);
  EXPECT_EQ(fan.mode, 4);
  EXPECT_EQ(fan.lastMode, 4);
  EXPECT_EQ(fan.letftPanelTemp, 20);
  EXPECT_EQ(fan.rightPanelTemp, 21);
  EXPECT_EQ(fan.waterPower, 42);
  EXPECT_EQ(fan.fanPower, 45);

  handle(newStatus(5));
  EXPECT_EQ(events, (std::vector<std::string>{"DeviceVerChangeEvent", "DeviceVerChangeEvent"}));
}

TEST_F(FrameHandlerTest, AmbientAndWaterComeFromTheFrameTheFirmwareNumberPicks) {
  struct Case {
    std::optional<std::pair<int, int>> firmware;  // kind 194 sent first, or none
    std::optional<int> envAfterOld, hotAfterOld;  // after a kind 73 frame (none: unknown)
    std::optional<int> envAfterNew, hotAfterNew;  // after a kind 192 frame as well
  };
  // Firmware 7.5 is the dividing line. Below it, or with no number received yet, ambient and water
  // come from the old frame, and the new frame that follows leaves 26 and 33 in place. From 7.5 on
  // the old frame leaves both unset and the new one fills in 27 and 34.
  const std::vector<Case> cases = {
      {std::nullopt, 26, 33, 26, 33},
      {std::pair{7, 4}, 26, 33, 26, 33},
      {std::pair{7, 5}, std::nullopt, std::nullopt, 27, 34},
      {std::pair{8, 0}, std::nullopt, std::nullopt, 27, 34},
  };
  for (const auto& c : cases) {
    // The reset removes the firmware number and temperatures of the case before, so an unset value
    // really means that this case's frames did not write it.
    global.reset();
    if (c.firmware) handle(deviceInfo(c.firmware->first, c.firmware->second));
    handle(oldStatus());
    EXPECT_EQ(global.fan.envTemp, c.envAfterOld);
    EXPECT_EQ(global.fan.hotTemp, c.hotAfterOld);
    handle(newStatus());
    EXPECT_EQ(global.fan.envTemp, c.envAfterNew);
    EXPECT_EQ(global.fan.hotTemp, c.hotAfterNew);
  }
}

TEST_F(FrameHandlerTest, PowerReportAndDeviceInformation) {
  // 0x01f4 is 500 thousandths, so the stored power is 0.5.
  handle(Frame{0x4e, 0, 1, 0x00, 0x00, 0x01, 0xf4});
  EXPECT_DOUBLE_EQ(global.fan.power, 0.5);
  handle(deviceInfo(7, 5));
  EXPECT_DOUBLE_EQ(*global.fan.firmwareVersion1, 7.5);
  EXPECT_DOUBLE_EQ(*global.fan.firmwareVersion2, 2.1);
  EXPECT_TRUE(events.empty());
}

TEST_F(FrameHandlerTest, ParameterBlockFramesReplaceTheirModesBlock) {
  const Frame expert = {0x83, 0, 0,    2, 0x1e, 1, 0x50, 0x14, 1, 0x2c,
                        2,    0, 0x3c, 0, 0,    0, 0,    0,    0, 0};
  handle(expert);
  EXPECT_EQ(global.expertAlgorithm.toHex(), "021e015014012c02003c00000000000000");
  // The other modes' blocks must stay as they were when one is read.
  EXPECT_EQ(global.docAlgorithm.toHex(), Algorithm{}.toHex());

  // The copies differ from the expert frame only in kind and cool value, so 9, 8 and 30 show which
  // frame reached which block.
  Frame doc = expert;
  doc[0] = 0x81;
  doc[4] = 9;
  handle(doc);
  Frame entertainment = expert;
  entertainment[0] = 0x82;
  entertainment[4] = 8;
  handle(entertainment);
  EXPECT_EQ(global.docAlgorithm.coolValue, 9);
  EXPECT_EQ(global.entertainmentAlgorithm.coolValue, 8);
  EXPECT_EQ(global.expertAlgorithm.coolValue, 30);
  EXPECT_EQ(events, std::vector<std::string>(3, "FanDataReadEvent"));
}

TEST_F(FrameHandlerTest, AFrameTooShortForItsKindIsIgnoredButCounted) {
  // The line about an ignored frame is a debug line, so it has to be switched on to be seen.
  LogUtil::debuggable = true;
  // Apart from the empty frame and the two-byte one, each is exactly one byte short of what its
  // kind needs.
  const std::vector<Frame> shortFrames = {
      {},
      withoutLastByte(oldStatus()),
      {0x4e, 0, 1, 0, 0, 1},
      withoutLastByte(newStatus()),
      {0xc2, 1, 2, 3, 4, 5, 6, 7, 5, 2},
      {0x81, 0, 0, 2, 30, 1, 80, 20, 1, 44, 2, 0, 60, 0},
      {0x83, 0},
  };
  global.cmdCount = {1, 1};
  for (const Frame& f : shortFrames) {
    testing::internal::CaptureStdout();
    handle(f);
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 matches only at the start, so this checks how the line begins and
    // leaves the rest of it open.
    EXPECT_EQ(out.rfind("log   v  frame ignored: " + std::to_string(f.size()) + " bytes", 0), 0u)
        << out;
  }
  // The count starts at 1 and grows by one for each of the seven frames, the empty one included,
  // to reach 8.
  EXPECT_EQ(frameCount, 1 + static_cast<int>(shortFrames.size()));
  EXPECT_EQ(global.cmdCount.size(), 2u);
  EXPECT_EQ(global.fan.mode, -1);
  EXPECT_EQ(global.fan.version, 0);
  EXPECT_EQ(global.fan.power, 0.0);
  EXPECT_FALSE(global.fan.firmwareVersion1.has_value());
  EXPECT_EQ(global.docAlgorithm.toHex(), Algorithm{}.toHex());
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace polarune::app
