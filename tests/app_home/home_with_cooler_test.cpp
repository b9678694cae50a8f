// The home page against the simulated cooler, on the clock moved by hand: the commands the
// app writes reach the device model and the model's frames come back to the app, so what the
// status bar shows is what the app's control made of a cooler that behaves like the device.
#include "home_fixture.h"

#include "coolersim/cooler.h"
#include "screens/my_home_page.h"

#include <QLabel>

namespace polarune::app {
namespace {

using namespace std::chrono_literals;
constexpr double kRoom = 26;

coolersim::Bytes bytesOf(const std::string& hex) {
  coolersim::Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

class HomeWithCoolerTest : public HomeTest {
 protected:
  coolersim::Cooler makeCooler() {
    coolersim::CoolerConfig config;
    config.name = "Cooler-X";
    config.id = "AA:BB:CC:DD:EE:51";
    config.generation = 3;
    config.mode = 4;
    config.ambient = kRoom;
    return coolersim::Cooler(config);
  }

  // Runs app and cooler side by side in 100 ms steps: the app's writes reach the cooler in
  // order, the cooler's frames reach the app as notifications.
  void run(std::chrono::milliseconds span) {
    constexpr auto kStep = 100ms;
    for (auto done = 0ms; done < span; done += kStep) {
      advance(kStep);
      const auto written = calls("cmd");
      for (; forwarded_ < written.size(); ++forwarded_) {
        EXPECT_TRUE(cooler.receive(bytesOf(written[forwarded_].argument)));
      }
      cooler.setCpuTemperature(cpuTemperature);
      cooler.advance(kStep);
      for (const auto& frame : cooler.takeFrames()) {
        engine::ValueList list;
        for (std::uint8_t b : frame) list.emplace_back(static_cast<std::int32_t>(b));
        bridgeCalls("bleReceive", engine::Value(std::move(list)));
      }
    }
  }

  // The number at the end of a status bar cell ("左冷凌板 23").
  double cell(const char* name) {
    auto* label = child<QLabel>(window.get(), name);
    EXPECT_NE(label, nullptr) << name;
    if (!label) return -1000;
    const QString text = label->text();
    return text.mid(text.lastIndexOf(' ') + 1).toDouble();
  }

  coolersim::Cooler cooler = makeCooler();

 private:
  std::size_t forwarded_ = 0;
};

TEST_F(HomeWithCoolerTest, PlatesSitTheTargetBelowTheRoomAfterAMinute) {
  global.config.blueAutoConnect = true;
  global.config.blueAutoConnectName = "Cooler-X";
  global.config.modeIndex = 0;  // the temperature-difference curve
  cpuTemperature = 45;
  show(new MyHomePage);

  // Auto-connect after its pause; the bridge reports the link up.
  run(6000ms);
  ASSERT_FALSE(calls("connect").empty());
  cooler.onConnected();
  sendConnected("Cooler-X");

  run(60s);
  // The app drove the cooler in automatic temperature-difference mode.
  ASSERT_TRUE(cooler.autoTarget());
  EXPECT_EQ(cooler.mode(), 4);
  EXPECT_EQ(cooler.autoTarget()->kind, 1);
  const int target = cooler.autoTarget()->value;
  EXPECT_EQ(target, 3) << "the safe curve's target at 45 °C";

  EXPECT_NEAR(cell("leftPanelTemperLabel"), kRoom - target, 1.0);
  EXPECT_NEAR(cell("rightPanelTemperLabel"), kRoom - target, 1.0);
  EXPECT_DOUBLE_EQ(cell("envTemperLabel"), kRoom);
  // The water carries the heat away above the room, and the plates sit below the water.
  EXPECT_GT(cell("hotTemperLabel"), kRoom);
  EXPECT_LT(cell("leftPanelTemperLabel"), cell("hotTemperLabel"));
}

}  // namespace
}  // namespace polarune::app
