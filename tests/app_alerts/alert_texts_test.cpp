// The words of an alert's notification against its value and state, in both languages, from
// the program's own translation tables: a notification updated while the alert recovers must
// not say the reading is still above its threshold.
#include <gtest/gtest.h>

#include "alerts/alert_rules.h"
#include "alerts/alert_texts.h"
#include "common/global.h"
#include "common/my_localizations.h"

namespace polarune::app {
namespace {

class AlertTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::instance().reset();
    MyLocalizations::instance().init(POLARUNE_APP_SOURCE_DIR);
  }
  void TearDown() override {
    Global::instance().reset();
    MyLocalizations::instance().clear();
  }
  static QString body(const AlertChange& c, const char* language) {
    Global::instance().config.langCode = language;
    return alertBody(c);
  }
};

TEST_F(AlertTexts, BodyMatchesTheValueAndTheState) {
  struct Case {
    AlertRule rule;
    double value;
    double threshold;
    const char* zh;
    const char* en;
  };
  const Case cases[] = {
      {AlertRule::CpuHot, 95, 90, "CPU温度95℃，高于90℃", "CPU at 95 °C, above 90 °C"},
      // Recovering: back inside, the alert not cleared yet.
      {AlertRule::CpuHot, 60, 90, "CPU温度60℃，已不高于90℃", "CPU at 60 °C, no longer above 90 °C"},
      {AlertRule::CpuHot, 90, 90, "CPU温度90℃，已不高于90℃", "CPU at 90 °C, no longer above 90 °C"},
      {AlertRule::WaterHot, 46.5, 45, "水温46.5℃，高于45℃", "Water at 46.5 °C, above 45 °C"},
      {AlertRule::WaterHot, 41, 45, "水温41℃，已不高于45℃",
       "Water at 41 °C, no longer above 45 °C"},
      {AlertRule::Condensation, 6, 5, "冷凌板比环境低6℃，超过5℃",
       "A cold plate is 6 °C below ambient, more than 5 °C"},
      {AlertRule::Condensation, 2, 5, "冷凌板比环境低2℃，已不超过5℃",
       "A cold plate is 2 °C below ambient, no longer more than 5 °C"},
      {AlertRule::LinkLost, 31, 30, "超过30秒没有收到冷却器的状态",
       "No status from the cooler for over 30 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(alertRuleId(c.rule)) + " " + std::to_string(c.value));
    const AlertChange change{c.rule, true, c.value, c.threshold, false};
    EXPECT_EQ(body(change, "zh"), QString::fromUtf8(c.zh));
    EXPECT_EQ(body(change, "en"), QString::fromUtf8(c.en));
  }
}

// The update the monitor sends while a CPU alert recovers carries the rules' current value:
// above the threshold when raised, inside it once the reading fell back, until it clears.
TEST_F(AlertTexts, RecoveringAlertIsDescribedAsRecovering) {
  AlertSettings settings;
  settings.of(AlertRule::CpuHot).enabled = true;
  settings.of(AlertRule::CpuHot).threshold = 90;
  settings.warmUpSeconds = 10;
  AlertRules rules(settings);
  AlertInputs in;
  const AlertTime start{};
  const auto at = [&](int s) { return start + std::chrono::seconds(s); };
  in.cpuTemperature = 95;
  rules.evaluate(in, at(0));
  ASSERT_EQ(rules.evaluate(in, at(11)).size(), 1u);
  Global::instance().config.langCode = "en";
  EXPECT_EQ(alertBody(rules.current(AlertRule::CpuHot)), "CPU at 95 °C, above 90 °C");
  in.cpuTemperature = 60;
  EXPECT_TRUE(rules.evaluate(in, at(12)).empty());
  ASSERT_TRUE(rules.active(AlertRule::CpuHot));
  EXPECT_EQ(alertBody(rules.current(AlertRule::CpuHot)), "CPU at 60 °C, no longer above 90 °C");
}

}  // namespace
}  // namespace polarune::app
