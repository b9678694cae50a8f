// polarune-ctl's command line: durations, each command's operands and options, and the text
// and JSON forms of a state with absent readings.
#include "ctl_arguments.h"
#include "ctl_output.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtNumeric>

namespace polarune::ctl {
namespace {

// Holds polarune-ctl's parser, help, output and shell completion to tables of expected results.
// Most tests call the functions directly, while the completion test runs the real script in bash
// and feeds its offers back to the parser's own checks, so the two cannot drift apart on command
// names.
TEST(CtlDuration, UnitsAndRefusals) {
  // A unit is required and zero is refused like a negative. 99999d would be about 8.6e12 ms, which
  // qint64 can hold, so its refusal is not forced by the result type. The last row uses a
  // non-ASCII digit, which Qt's own digit test would accept.
  const struct {
    const char* text;
    std::optional<qint64> ms;
  } cases[] = {{"90s", 90'000},       {"10m", 600'000},         {"24h", 86'400'000},
               {"7d", 604'800'000},   {"0m", std::nullopt},     {"-5m", std::nullopt},
               {"10", std::nullopt},  {"m", std::nullopt},      {"1.5h", std::nullopt},
               {"10w", std::nullopt}, {"99999d", std::nullopt}, {"٣m", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parseDuration(c.text), c.ms) << c.text;
}

TEST(CtlArguments, CommandLines) {
  // For refused rows the columns after `ok` are never read. Help lifts the operand check: "mode
  // --help" passes while "mode" alone fails. An option is also refused on a command that does not
  // take it, as in "status --csv".
  const struct {
    QStringList args;
    bool ok;
    const char* command;
    QStringList operands;
    bool json, csv, help;
    qint64 since;
  } cases[] = {
      {{"status"}, true, "status", {}, false, false, false, 0},
      {{"status", "--json"}, true, "status", {}, true, false, false, 0},
      {{"mode", "expert"}, true, "mode", {"expert"}, false, false, false, 0},
      {{"history", "cpu", "--since", "10m", "--csv"},
       true,
       "history",
       {"cpu"},
       false,
       true,
       false,
       600'000},
      {{"export", "--since", "24h", "out.csv"},
       true,
       "export",
       {"out.csv"},
       false,
       false,
       false,
       86'400'000},
      {{"mode", "--help"}, true, "mode", {}, false, false, true, 0},
      {{"--help"}, true, "", {}, false, false, true, 0},
      {{}, false, "", {}, false, false, false, 0},
      {{"frobnicate"}, false, "", {}, false, false, false, 0},
      {{"mode"}, false, "", {}, false, false, false, 0},
      {{"mode", "a", "b"}, false, "", {}, false, false, false, 0},
      {{"status", "--csv"}, false, "", {}, false, false, false, 0},
      {{"disconnect", "--since", "1h"}, false, "", {}, false, false, false, 0},
      {{"history", "cpu"}, false, "", {}, false, false, false, 0},
      {{"history", "cpu", "--since"}, false, "", {}, false, false, false, 0},
      {{"history", "cpu", "--since", "soon"}, false, "", {}, false, false, false, 0},
      {{"export", "--since", "1h"}, false, "", {}, false, false, false, 0},
  };
  for (const auto& c : cases) {
    QString error;
    const auto inv = parseArguments(c.args, &error);
    const std::string line = c.args.join(' ').toStdString();
    // Asserted because the lines below dereference the result; the first mismatch therefore ends
    // the whole table.
    ASSERT_EQ(inv.has_value(), c.ok) << line;
    if (!c.ok) {
      EXPECT_FALSE(error.isEmpty()) << line;
      continue;
    }
    EXPECT_EQ(inv->command, c.command) << line;
    EXPECT_EQ(inv->operands, c.operands) << line;
    EXPECT_EQ(inv->json, c.json) << line;
    EXPECT_EQ(inv->csv, c.csv) << line;
    EXPECT_EQ(inv->help, c.help) << line;
    EXPECT_EQ(inv->sinceMs, c.since) << line;
  }
}

TEST(CtlArguments, EveryCommandHasItsOwnHelp) {
  // The same list stands in the completion test, so a new command belongs in both.
  for (const char* c :
       {"status", "watch", "mode", "connect", "disconnect", "history", "export", "metrics"}) {
    EXPECT_TRUE(helpText(c).startsWith(QString("Usage: polarune-ctl ") + c)) << c;
  }
  EXPECT_TRUE(helpText("").contains("Exit status"));
}

QVariantMap disconnectedState() {
  // Absence has three forms here: an empty string, NaN for a temperature and -1 for the pump. The
  // CPU reading is present, which shows that readings go missing one by one.
  return {{"APIVersion", 1u},
          {"Connected", false},
          {"CoolerName", QString()},
          {"CpuTemperature", 47.5},
          {"WaterTemperature", qQNaN()},
          {"PumpPower", -1},
          {"Mode", QString()},
          {"AppliedState", QString("none")},
          {"Alerts", QStringList{"link-lost", "cpu-hot"}}};
}

TEST(CtlOutput, AbsentReadingsAreDashesInTextAndNullInJson) {
  const QString text = statusText(disconnectedState());
  // The newline in each expected text pins the end of the value: "Pump: -" alone would also match
  // a raw "Pump: -1".
  for (const char* line :
       {"Connected: no\n", "Cooler: -\n", "CPU: 47.5 °C\n", "Water: -\n", "Pump: -\n", "Mode: -\n",
        "Applied: none\n", "Alerts: link-lost,cpu-hot\n"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
  }
  const QJsonObject o = QJsonDocument::fromJson(statusJson(disconnectedState()).toUtf8()).object();
  EXPECT_EQ(o.value("CpuTemperature").toDouble(), 47.5);
  // A missing key yields an undefined value, for which isNull() is false, so the key must be there
  // and hold null.
  EXPECT_TRUE(o.value("WaterTemperature").isNull());
  // The default of true makes a missing or non-boolean value fail instead of passing as false.
  EXPECT_EQ(o.value("Connected").toBool(true), false);
  EXPECT_EQ(o.value("APIVersion").toInt(), 1);
  EXPECT_EQ(o.value("Alerts").toArray().size(), 2);
}

// What bash offers after the words typed, with the completion file sourced.
QStringList completions(const QString& words) {
  // Imitates what bash sets up before it calls a completion function. The words are pasted in as
  // shell source, so a trailing '' becomes an empty last word, the one being completed:
  // "polarune-ctl ''" gives two words and COMP_CWORD 1.
  const QString script = QString(
                             "source '%1'; COMP_WORDS=(%2); COMP_CWORD=$((${#COMP_WORDS[@]}-1)); "
                             "_polarune_ctl; printf '%s\\n' \"${COMPREPLY[@]}\"")
                             .arg(POLARUNE_CTL_COMPLETION, words);
  QProcess bash;
  bash.start("bash", {"-c", script});
  bash.waitForFinished();
  // With no offers printf still prints one blank line, which is dropped here to give an empty
  // list.
  return QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The completion offers exactly the commands and mode names the command accepts.
TEST(CtlCompletion, OffersWhatTheCommandAccepts) {
  QStringList commands = completions("polarune-ctl ''");
  commands.removeAll("--help");
  // An empty list, as when bash cannot start, would let the loop below pass without checking
  // anything.
  ASSERT_FALSE(commands.isEmpty());
  for (const QString& c : commands) EXPECT_TRUE(isCommand(c)) << c.toStdString();
  for (const char* c :
       {"status", "watch", "mode", "connect", "disconnect", "history", "export", "metrics"}) {
    EXPECT_TRUE(commands.contains(c)) << c;
  }
  EXPECT_EQ(completions("polarune-ctl mode e"), (QStringList{"entertainment", "expert"}));
  EXPECT_EQ(completions("polarune-ctl history plate"), (QStringList{"plate_left", "plate_right"}));
  for (const QString& d : completions("polarune-ctl history cpu --since ''")) {
    EXPECT_TRUE(parseDuration(d).has_value()) << d.toStdString();
  }
  EXPECT_EQ(completions("polarune-ctl status --"), (QStringList{"--json", "--help"}));
}

}  // namespace
}  // namespace polarune::ctl
