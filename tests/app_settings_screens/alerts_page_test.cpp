// The alerts page opened from the advanced settings: switches and thresholds stored under
// "alerts/", refused input that keeps the old value, and the log and the status bar's marker
// following the alerts as the control reports readings; a rule's actions page storing its
// sound and commands as typed.
#include "screens/alerts_page.h"
#include "alerts/alert_log.h"
#include "alerts/alert_monitor.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "common/storage_manager.h"
#include "components/bottom_bar.h"
#include "control/control_signals.h"
#include "memory_only_alerts.h"
#include "screens/advanced_setting.h"
#include "screens/alert_actions_page.h"
#include "settings_fixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace polarune::app {
namespace {

class AlertsPageTest : public SettingsScreensTest {
 protected:
  void SetUp() override {
    SettingsScreensTest::SetUp();
    AlertMonitorOptions options;
    options.logPath = logDir.filePath("alert-log.jsonl").toStdString();
    options.notify = false;
    AlertMonitor::instance().start(StorageManager::sharedPreferences(), options);
  }
  void TearDown() override {
    AlertMonitor::instance().stop();
    SettingsScreensTest::TearDown();
  }

  AlertsPage* openFromAdvancedSettings() {
    auto* settings = new AdvancedSetting(window.get());
    settings->resize(window->size());
    showWindow();
    press(child<QPushButton>(settings, "alertsTile"));
    auto* page = window->findChild<AlertsPage*>("alertsPage");
    EXPECT_NE(page, nullptr);
    return page;
  }
  static void commit(MyTextField* field, const QString& text) {
    enter(field, text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
  }
  static std::optional<std::string> stored(const std::string& key) {
    return StorageManager::sharedPreferences()->getString(key);
  }

  QTemporaryDir logDir;
};

TEST_F(AlertsPageTest, SwitchesAndThresholdsAreStoredAndBadValuesRefusedWhereTyped) {
  AlertsPage* page = openFromAdvancedSettings();
  ASSERT_NE(page, nullptr);
  // Nothing reports the applied state yet, so that rule is not offered.
  EXPECT_EQ(page->findChild<ToggleSwitch*>("notFollowingSwitch"), nullptr);

  auto* cpuSwitch = child<ToggleSwitch>(page, "cpuHotSwitch");
  EXPECT_FALSE(cpuSwitch->isChecked());
  QTest::mouseClick(cpuSwitch, Qt::LeftButton);
  EXPECT_TRUE(cpuSwitch->isChecked());
  EXPECT_EQ(stored("alerts/cpu-hot/enabled"), "true");
  EXPECT_TRUE(AlertMonitor::instance().settings().of(AlertRule::CpuHot).enabled);

  auto* cpu = child<MyTextField>(page, "cpuHotThresholdField");
  EXPECT_EQ(cpu->text(), "90");
  commit(cpu, "85");
  EXPECT_EQ(stored("alerts/cpu-hot/threshold"), "85");
  EXPECT_EQ(AlertMonitor::instance().settings().of(AlertRule::CpuHot).threshold, 85);

  // Leaving the field commits too.
  auto* water = child<MyTextField>(page, "waterHotThresholdField");
  enter(water, "50.5");
  child<MyTextField>(page, "warmUpField")->lineEdit()->setFocus();
  EXPECT_EQ(stored("alerts/water-hot/threshold"), "50.5");

  auto* notice = child<QLabel>(page, "alertInputNotice");
  EXPECT_FALSE(notice->isVisible());
  const struct {
    const char* field;
    const char* typed;
    const char* kept;
    const char* key;
  } refused[] = {
      {"cpuHotThresholdField", "abc", "85", "alerts/cpu-hot/threshold"},
      {"cpuHotThresholdField", "151", "85", "alerts/cpu-hot/threshold"},
      {"waterHotThresholdField", "-1", "50.5", "alerts/water-hot/threshold"},
      {"condensationThresholdField", "", "10", "alerts/condensation/threshold"},
      {"linkLostThresholdField", "4", "20", "alerts/link-lost/threshold"},
      {"hysteresisField", "2,5", "2", "alerts/hysteresis"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(std::string(r.field) + " " + r.typed);
    const std::optional<std::string> before = stored(r.key);
    auto* field = child<MyTextField>(page, r.field);
    commit(field, QString::fromUtf8(r.typed));
    EXPECT_EQ(field->text(), r.kept);
    EXPECT_EQ(stored(r.key), before);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains("到"));
  }
  EXPECT_EQ(AlertMonitor::instance().settings().of(AlertRule::CpuHot).threshold, 85);
  commit(cpu, "88");
  EXPECT_FALSE(notice->isVisible());

  // Read back by a fresh start.
  AlertMonitor::instance().start(StorageManager::sharedPreferences(), memoryOnlyAlerts());
  const AlertSettings back = AlertMonitor::instance().settings();
  EXPECT_TRUE(back.of(AlertRule::CpuHot).enabled);
  EXPECT_EQ(back.of(AlertRule::CpuHot).threshold, 88);
  EXPECT_EQ(back.of(AlertRule::WaterHot).threshold, 50.5);
}

TEST_F(AlertsPageTest, LogAndStatusBarMarkerFollowTheAlerts) {
  AlertSettings s;
  s.of(AlertRule::CpuHot).enabled = true;
  s.warmUpSeconds = 0;
  AlertMonitor::instance().setSettings(s);
  auto* bar = new BottomBar(window.get());
  AlertsPage* page = openFromAdvancedSettings();
  ASSERT_NE(page, nullptr);
  auto* marker = child<QLabel>(bar, "alertMarker");
  auto* log = child<QListWidget>(page, "alertLogList");
  EXPECT_FALSE(marker->isVisible());
  ASSERT_EQ(log->count(), 1);
  EXPECT_EQ(log->item(0)->text(), "暂无告警");

  ControlSignals::instance().tick.publish(LoopTick{95});
  EXPECT_TRUE(marker->isVisible());
  EXPECT_TRUE(marker->toolTip().contains("CPU温度过高")) << marker->toolTip().toStdString();
  EXPECT_TRUE(marker->toolTip().contains("95"));
  ASSERT_EQ(log->count(), 1);
  EXPECT_TRUE(log->item(0)->text().contains("CPU温度过高  触发  95 °C（阈值 90 °C）"))
      << log->item(0)->text().toStdString();

  ControlSignals::instance().tick.publish(LoopTick{80});
  EXPECT_FALSE(marker->isVisible());
  ASSERT_EQ(log->count(), 2);
  EXPECT_TRUE(log->item(0)->text().contains("恢复  80 °C（阈值 90 °C）"));
  EXPECT_TRUE(log->item(1)->text().contains("触发  95 °C（阈值 90 °C）"));
}

// Each log line says what its numbers are, in the language in use: the unit of the rule and
// which number is the limit; the condensation value is how far a plate is below the room.
TEST_F(AlertsPageTest, LogLinesNameUnitsAndTheLimit) {
  MyLocalizations::instance().setTable("en", {{"冷凝风险", "Condensation risk"},
                                              {"冷却器连接中断", "Cooler link lost"},
                                              {"触发", "Raised"},
                                              {"恢复", "Recovered"},
                                              {"秒", "s"},
                                              {"冷凌板比环境低%1", "plate %1 below ambient"},
                                              {"%1（阈值 %2）", "%1 (limit %2)"}});
  Global::instance().config.langCode = "en";
  AlertsPage* page = openFromAdvancedSettings();
  ASSERT_NE(page, nullptr);
  AlertLog* log = AlertMonitor::instance().log();
  ASSERT_NE(log, nullptr);
  log->add({1'780'000'000'000, AlertRule::Condensation, true, 6, 5});
  log->add({1'780'000'001'000, AlertRule::LinkLost, false, 3, 20});
  auto* list = child<QListWidget>(page, "alertLogList");
  ASSERT_GE(list->count(), 2);
  EXPECT_TRUE(list->item(1)->text().endsWith(
      "Condensation risk  Raised  plate 6 °C below ambient (limit 5 °C)"))
      << list->item(1)->text().toStdString();
  EXPECT_TRUE(list->item(0)->text().endsWith("Cooler link lost  Recovered  3 s (limit 20 s)"))
      << list->item(0)->text().toStdString();
  MyLocalizations::instance().clear();
}

// A rule's actions page: the sound switch and the commands are stored as typed (one argument
// per line, nothing split), a program that is not a full path is refused where it was typed,
// and Test runs the command as typed and says how it ended.
TEST_F(AlertsPageTest, ActionsPageStoresTheSoundAndCommandsAsTyped) {
  AlertsPage* page = openFromAdvancedSettings();
  ASSERT_NE(page, nullptr);
  press(child<QPushButton>(page, "cpuHotActionsButton"));
  auto* actions = window->findChild<AlertActionsPage*>("alertActionsPage");
  ASSERT_NE(actions, nullptr);
  QTest::mouseClick(child<ToggleSwitch>(actions, "soundSwitch"), Qt::LeftButton);
  auto* program = child<QLineEdit>(actions, "raiseProgramField");
  auto* arguments = child<QPlainTextEdit>(actions, "raiseArgumentsField");
  auto* notice = child<QLabel>(actions, "alertActionsNotice");

  program->setText("notify-send");
  press(child<QPushButton>(actions, "saveButton"));
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(stored("alertCommands/cpu-hot/raise"), std::nullopt);

  program->setText("/bin/echo");
  arguments->setPlainText("two words\n\n$(touch x); \"q\"\n");
  press(child<QPushButton>(actions, "saveButton"));
  EXPECT_EQ(stored("alertCommands/cpu-hot/raise"),
            R"(["/bin/echo","two words","","$(touch x); \"q\""])");
  EXPECT_EQ(stored("alertCommands/cpu-hot/recovery"), "");
  EXPECT_EQ(stored("alerts/cpu-hot/sound"), "true");
  EXPECT_EQ(AlertMonitor::instance().commands().of(AlertRule::CpuHot).raise,
            (AlertCommand{"/bin/echo", "two words", "", "$(touch x); \"q\""}));

  // Opened again, it shows what is stored; Test runs what is typed.
  press(child<QPushButton>(page, "cpuHotActionsButton"));
  waitFor([&] { return window->findChildren<AlertActionsPage*>().size() == 1; });
  actions = window->findChild<AlertActionsPage*>("alertActionsPage");
  program = child<QLineEdit>(actions, "raiseProgramField");
  EXPECT_EQ(program->text(), "/bin/echo");
  EXPECT_EQ(child<QPlainTextEdit>(actions, "raiseArgumentsField")->toPlainText(),
            "two words\n\n$(touch x); \"q\"");
#ifndef __SANITIZE_THREAD__
  // Not under ThreadSanitizer: QProcess's child runs in this process's memory until it execs
  // and leaves TSan's records of the test's own threads unreliable (app_alerts_actions_test,
  // outside the TSan set, runs commands the same way).
  auto* result = child<QLabel>(actions, "testResultLabel");
  program->setText("/nonexistent/polarune-program");
  press(child<QPushButton>(actions, "testButton"));
  EXPECT_TRUE(result->text().contains("命令无法启动")) << result->text().toStdString();
  program->setText("/bin/echo");
  press(child<QPushButton>(actions, "testButton"));
  waitFor([&] { return result->text().contains("命令已完成"); });
  EXPECT_TRUE(result->text().contains("two words")) << result->text().toStdString();
  // Testing stored nothing.
  EXPECT_EQ(stored("alertCommands/cpu-hot/raise"),
            R"(["/bin/echo","two words","","$(touch x); \"q\""])");
#endif
}

}  // namespace
}  // namespace polarune::app
