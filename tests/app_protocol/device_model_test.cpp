// The app against the simulated cooler, two implementations of one protocol written apart:
// every command the app sends must take effect in the model, and every frame the model sends
// must read back as the values the model holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "coolersim/cooler.h"
#include "protocol/frame_handler.h"

namespace polarune::app {
namespace {

using namespace std::chrono_literals;
using coolersim::Cooler;
using coolersim::CoolerConfig;
using coolersim::ModeBlock;

std::string hexOf(const coolersim::Block& block) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : block) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0f];
  }
  return text;
}

coolersim::Bytes bytesOf(const std::string& hex) {
  coolersim::Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

class DeviceModelTest : public BridgeFixture {
 protected:
  void connect(int generation, double firmware = 7.5, int mode = 1) {
    CoolerConfig config;
    config.name = "Cooler-7";
    config.id = "AA:BB:CC:DD:EE:07";
    config.generation = generation;
    config.firmware1 = firmware;
    config.mode = mode;
    cooler = std::make_unique<Cooler>(config);
    cooler->onConnected();
    global.blueConnectName = "Cooler-7";
  }
  // Writes every command the app sent since the last call to the cooler; true when the
  // cooler took them all.
  bool writeSentCommands() {
    bool all = true;
    for (const std::string& hex : sent()) {
      EXPECT_EQ(hex.size() % 2, 0u) << hex;
      all = cooler->receive(bytesOf(hex)) && all;
    }
    return all;
  }
  // Lets the cooler run and hands every frame it sent to the app's frame handler.
  void runCooler(std::chrono::milliseconds elapsed) {
    cooler->advance(elapsed);
    for (const auto& f : cooler->takeFrames()) {
      const std::vector<int> frame(f.begin(), f.end());
      FrameHandler::handle(frame, frameCount);
    }
  }

  std::unique_ptr<Cooler> cooler;
  int frameCount = 0;
};

TEST_F(DeviceModelTest, StartupQueriesReadTheModelsPowerAndBlocks) {
  connect(3);
  runCooler(1500ms);  // the first frame makes the app ask
  ASSERT_TRUE(writeSentCommands());
  runCooler(0ms);
  EXPECT_DOUBLE_EQ(global.fan.power, cooler->powerMilliwatts() / 1000.0);
  EXPECT_EQ(global.docAlgorithm.toHex(), hexOf(cooler->block(ModeBlock::Document)));
  EXPECT_EQ(global.entertainmentAlgorithm.toHex(), hexOf(cooler->block(ModeBlock::Entertainment)));
  EXPECT_EQ(global.expertAlgorithm.toHex(), hexOf(cooler->block(ModeBlock::Expert)));
}

TEST_F(DeviceModelTest, NewProtocolStatusReadsAsTheModelsValues) {
  struct Case {
    double firmware;
    bool temperaturesFromNewStatus;
  };
  for (const Case c : {Case{7.5, true}, Case{7.2, false}}) {
    global.reset();
    frameCount = 1;
    connect(5, c.firmware, 2);
    cooler->setCpuTemperature(70);
    runCooler(5000ms);
    const Fan& fan = global.fan;
    EXPECT_EQ(fan.version, 5);
    EXPECT_DOUBLE_EQ(*fan.firmwareVersion1, c.firmware);
    EXPECT_EQ(fan.mode, cooler->mode());
    EXPECT_EQ(fan.lastMode, cooler->mode());
    EXPECT_EQ(fan.waterPower, cooler->pumpPower());
    EXPECT_EQ(fan.fanPower, cooler->fanPower());
    EXPECT_NEAR(fan.letftPanelTemp, cooler->thermal().leftPlate(), 1.0);
    EXPECT_NEAR(fan.rightPanelTemp, cooler->thermal().rightPlate(), 1.0);
    ASSERT_TRUE(fan.envTemp && fan.hotTemp) << c.firmware;
    EXPECT_NEAR(*fan.envTemp, cooler->thermal().ambient(), 1.0) << c.firmware;
    EXPECT_NEAR(*fan.hotTemp, cooler->thermal().water(), 1.0) << c.firmware;
    EXPECT_TRUE(global.cmdCount.empty());
  }
}

TEST_F(DeviceModelTest, OldProtocolModeSwitchesAndStatus) {
  connect(0, 7.0, 0);
  frameCount = 1;
  global.config.docModeDifference = 2;
  global.config.entertainmentModeDifference = 3;
  global.config.expertModeDifference = 7;
  for (int mode : {1, 2, 0}) {
    native.switchMode(mode);
    ASSERT_TRUE(writeSentCommands()) << mode;
    EXPECT_EQ(cooler->mode(), mode);
    EXPECT_EQ(cooler->modeDifferences()[mode], mode == 0 ? 2 : mode == 1 ? 3 : 7);
    global.fan.lastMode = -5;  // the next status frame brings the cooler's mode back
    runCooler(1500ms);
    EXPECT_EQ(global.fan.version, 0);
    EXPECT_EQ(global.fan.mode, mode);
    EXPECT_EQ(global.fan.lastMode, mode);
    EXPECT_NEAR(global.fan.letftPanelTemp, cooler->thermal().leftPlate(), 1.0);
    ASSERT_TRUE(global.fan.hotTemp);
    EXPECT_NEAR(*global.fan.hotTemp, cooler->thermal().water(), 1.0);
  }
}

TEST_F(DeviceModelTest, NewProtocolCommandsTakeEffect) {
  connect(3);
  frameCount = 1;
  runCooler(1500ms);  // its status frame tells the app which protocol to speak
  ASSERT_EQ(global.fan.version, 3);
  global.config.expertModeDifference = 7;

  native.switchMode(2);
  ASSERT_TRUE(writeSentCommands());
  EXPECT_EQ(cooler->mode(), 3);

  // A block write: the cooler holds the very bytes, switches to that mode, and reads it back.
  Algorithm written;
  written.controlKind = 2;
  written.coolValue = 30;
  written.waterAlgorithm = 1;
  written.waterMax = 80;
  written.waterMin = 20;
  written.waterParam = 300;
  written.fanAlgorithm = 4;
  written.fanParam = 0x1234;
  global.entertainmentAlgorithm = written;
  native.sendBlockWrite(1);
  ASSERT_TRUE(writeSentCommands());
  EXPECT_EQ(hexOf(cooler->block(ModeBlock::Entertainment)), written.toHex());
  EXPECT_EQ(cooler->mode(), 2);
  global.entertainmentAlgorithm = Algorithm{};
  native.sendBlockRead(1);
  ASSERT_TRUE(writeSentCommands());
  runCooler(0ms);
  EXPECT_EQ(global.entertainmentAlgorithm.toHex(), written.toHex());
  EXPECT_EQ(global.entertainmentAlgorithm.fanParam, 0x1234);

  // Automatic mode from the control's own decision: power curve, 45 °C.
  global.fan.lastMode = 4;
  global.config.modeIndex = 2;
  global.newModeSecondTempers.assign(5, 45.0);
  native.autoControlStep();
  ASSERT_TRUE(writeSentCommands());
  ASSERT_TRUE(cooler->autoTarget().has_value());
  EXPECT_EQ(cooler->autoTarget()->kind, 3);
  EXPECT_EQ(cooler->autoTarget()->value, 25);
  runCooler(1500ms);
  EXPECT_EQ(global.fan.mode, cooler->mode());
  EXPECT_EQ(global.fan.waterPower, 42);
  EXPECT_EQ(global.fan.fanPower, 42);

  native.sendFactoryReset();
  ASSERT_TRUE(writeSentCommands());
  EXPECT_EQ(hexOf(cooler->block(ModeBlock::Entertainment)),
            hexOf(coolersim::factoryBlock(ModeBlock::Entertainment)));

  native.sendStandby();
  ASSERT_TRUE(writeSentCommands());
  EXPECT_TRUE(cooler->standby());
}

TEST_F(DeviceModelTest, AWriteTheCoolerRejectsLeavesItUnchanged) {
  connect(3);
  cooler->config().rejectWrites = true;
  native.sendBlockWrite(2);
  EXPECT_FALSE(writeSentCommands());
  EXPECT_EQ(cooler->mode(), 1);
  EXPECT_TRUE(cooler->commandLog().empty());
}

}  // namespace
}  // namespace polarune::app
