// The alert settings in a real preference store and the alert log in a real file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <string>

#include "alerts/alert_log.h"
#include "alerts/alert_settings.h"
#include "common/storage_manager.h"

namespace polarune::app {
namespace {

TEST(AlertSettings, TypedValuesOutsideTheirRangeOrNotNumbersAreRefused) {
  const AlertValueRange degrees = thresholdRange(AlertRule::CpuHot);
  // An empty `want` means the text is refused.
  struct Row {
    const char* text;
    std::optional<double> want;
  };
  // Both ends of the range are accepted, 0 and 150, and blanks around a number are ignored. "9O"
  // ends in a letter, and "1e2" is refused for its form although 100 would be in range.
  const Row rows[] = {
      {"90", 90},  {" 85.5 ", 85.5}, {"0", 0},      {"150", 150}, {"150.1", {}},
      {"-1", {}},  {"abc", {}},      {"9O", {}},    {"", {}},     {"1e2", {}},
      {"inf", {}}, {"nan", {}},      {"1.2.3", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(parseAlertValue(r.text, degrees), r.want);
  }
  // Grace times are seconds, with their own bounds.
  EXPECT_EQ(parseAlertValue("3", thresholdRange(AlertRule::LinkLost)), std::nullopt);
  // 600 would be far over the 150 allowed for a temperature, so this passes only with the rule's
  // own range.
  EXPECT_EQ(parseAlertValue("600", thresholdRange(AlertRule::LinkLost)), 600);
  EXPECT_EQ(thresholdRange(AlertRule::WaterHot).max, 150);
}

TEST(AlertSettings, StoredUnderTheirOwnKeysAndReadBack) {
  QTemporaryDir dir;
  StorageOptions options;
  options.iniPath = dir.filePath("polarune.ini").toStdString();
  // Keeps the whole test inside the ini file of the temporary directory.
  options.useKeyring = false;
  {
    // The inner scope destroys this store before the second one opens, so what is read back must
    // have come from the file.
    PreferenceStore store(options);
    const AlertSettings fresh = AlertSettings::load(store);
    for (AlertRule rule : kAlertRules) EXPECT_FALSE(fresh.of(rule).enabled);
    EXPECT_EQ(fresh.of(AlertRule::LinkLost).threshold, 20);
    EXPECT_EQ(fresh.of(AlertRule::CpuHot).threshold, 90);
    EXPECT_EQ(fresh.of(AlertRule::WaterHot).threshold, 45);
    EXPECT_EQ(fresh.of(AlertRule::Condensation).threshold, 10);
    EXPECT_EQ(fresh.warmUpSeconds, 10);
    EXPECT_EQ(fresh.hysteresis, 2);

    AlertSettings s;
    s.of(AlertRule::CpuHot) = {true, 82.5};
    s.of(AlertRule::Condensation) = {true, 7};
    s.warmUpSeconds = 4;
    // Has to come before the two raw strings below, as it would otherwise write valid values over
    // them.
    s.save(store);
    // A hand-edited value that makes no sense keeps the default.
    store.setString("alerts/water-hot/threshold", "hot");
    // A number, but out of range: it is dropped just as the word is, and 2 is read back.
    store.setString("alerts/hysteresis", "-3");
  }
  PreferenceStore reopened(options);
  EXPECT_EQ(reopened.getString("alerts/cpu-hot/enabled"), "true");
  EXPECT_EQ(reopened.getString("KConfig"), std::nullopt);
  const AlertSettings back = AlertSettings::load(reopened);
  EXPECT_TRUE(back.of(AlertRule::CpuHot).enabled);
  EXPECT_EQ(back.of(AlertRule::CpuHot).threshold, 82.5);
  EXPECT_TRUE(back.of(AlertRule::Condensation).enabled);
  EXPECT_EQ(back.of(AlertRule::Condensation).threshold, 7);
  EXPECT_FALSE(back.of(AlertRule::WaterHot).enabled);
  EXPECT_EQ(back.of(AlertRule::WaterHot).threshold, 45);
  EXPECT_EQ(back.warmUpSeconds, 4);
  EXPECT_EQ(back.hysteresis, 2);
}

// Each index gives a different entry, so a lost or shifted one shows. Even ones are condensation
// raises, odd ones CPU recoveries: entry(3) is 3 ms after the base time, recovered, with value
// 41.5.
AlertLogEntry entry(int i) {
  return {1'700'000'000'000 + i, i % 2 ? AlertRule::CpuHot : AlertRule::Condensation, i % 2 == 0,
          40.0 + i * 0.5, 90};
}

TEST(AlertLog, SurvivesARestartAndKeepsTheLastThousand) {
  QTemporaryDir dir;
  // The test does not create state/polarune, so the log has to make the directories itself.
  const std::string path = dir.filePath("state/polarune/alert-log.jsonl").toStdString();
  {
    AlertLog log(path);
    EXPECT_TRUE(log.entries().empty());
    for (int i = 0; i < 2500; ++i) log.add(entry(i));
    ASSERT_EQ(log.entries().size(), AlertLog::kKept);
    // 2500 added less 1000 kept leaves 1500 as the oldest index.
    EXPECT_EQ(log.entries().front(), entry(1500));
    EXPECT_EQ(log.entries().back(), entry(2499));
  }
  // The file does not grow without bound: it is cut back to the kept entries on the way.
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // 2500 lines were added, so a count under 2000 shows that the file was cut at least once; it may
  // still hold more than the kept entries between cuts.
  EXPECT_LT(file.readAll().count('\n'), 2 * static_cast<int>(AlertLog::kKept));
  file.close();

  AlertLog reopened(path);
  ASSERT_EQ(reopened.entries().size(), AlertLog::kKept);
  EXPECT_EQ(reopened.entries().front(), entry(1500));
  EXPECT_EQ(reopened.entries().back(), entry(2499));
}

TEST(AlertLog, DamagedLinesCostOnlyThemselves) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("alert-log.jsonl").toStdString();
  {
    AlertLog log(path);
    log.add(entry(1));
  }
  // Appends after the valid entry. The temporary stream closes at the end of the statement, before
  // the log is reopened. The bad lines are an unknown rule, no JSON, a time that is text and an
  // unknown event; the last line is valid and must be read even without a newline at its end.
  std::ofstream(path, std::ios::app)
      << "{\"time\":1,\"rule\":\"no-such-rule\",\"event\":\"raised\",\"value\":1,\"threshold\":1}\n"
      << "not json\n"
      << "{\"time\":\"x\",\"rule\":\"cpu-hot\",\"event\":\"raised\",\"value\":1,\"threshold\":1}\n"
      << "{\"time\":5,\"rule\":\"cpu-hot\",\"event\":\"maybe\",\"value\":1,\"threshold\":1}\n"
      << "{\"time\":7,\"rule\":\"water-hot\",\"event\":\"recovered\",\"value\":43,\"threshold\":"
         "45}";
  AlertLog reopened(path);
  ASSERT_EQ(reopened.entries().size(), 2u);
  EXPECT_EQ(reopened.entries()[0], entry(1));
  EXPECT_EQ(reopened.entries()[1], (AlertLogEntry{7, AlertRule::WaterHot, false, 43, 45}));
}

}  // namespace
}  // namespace polarune::app
