// The setup in one file: every setting travels from one profile to a fresh one and the control
// uses what arrived; every kind of bad file is refused with the field it names and changes
// nothing; a file of a newer revision has its unknown fields skipped, never imported; a write
// that cannot be done leaves no file.
#include "transfer/settings_file.h"
#include "common/const.h"
#include "common/global.h"
#include "common/storage_manager.h"
#include "rules/rule_settings.h"
#include "sandbox.h"
#include "transfer/preference_fields.h"
#include "transfer/settings_files_on_disk.h"
#include "transfer/settings_import.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace polarune::app;
using polarune::test::Sandbox;
using json = nlohmann::ordered_json;

namespace {

// A file that cannot be opened reads as empty text, so a comparison of two readings says something
// only if the file is known to exist.
std::string readAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

// Replaces what the file held. The QFile closes when the function returns, so the text is complete
// on disk before an import reads it.
void writeAll(const std::string& path, const std::string& text) {
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.data(), static_cast<qint64>(text.size()));
}

// A value every field accepts and no field has by default.
std::string unusualValue(const PreferenceField& f) {
  switch (f.kind) {
    case PreferenceField::Kind::Flag:
      // These three flags get their off text and the others their on text, so that the value
      // differs from the default and a setting that was not carried over shows up.
      return f.key == "applied/readBack" || f.key == "history/enabled" ||
                     f.key == "background/handOverBeforeSleep"
                 ? f.offText
                 : f.onText;
    case PreferenceField::Kind::Number: {
      // A third of the way into the range. For 0 to 100 that is 33.33, which becomes "34" for a
      // whole field and "33.3" for one that takes decimals.
      const double v = f.min + (f.max - f.min) / 3;
      return f.whole ? std::to_string(static_cast<long long>(std::ceil(v)))
                     : QString::number(std::round(v * 10) / 10).toStdString();
    }
    case PreferenceField::Kind::Choice:
      return f.choices.back();
    case PreferenceField::Kind::Json:
      if (f.key == "rules/list") {
        // As the store keeps it: the canonical text of a parsed list.
        return polarune::app::rules::RuleSettings::listText(
            polarune::app::rules::RuleSettings::parseList(
                R"([{"name": "Night", "enabled": true, "mode": "document",
                     "when": {"time": {"from": "22:00", "to": "07:00"}}},
                    {"name": "Games", "enabled": false, "mode": "entertainment",
                     "when": {"programs": ["steam"]}}])",
                [](const std::string& line) { ADD_FAILURE() << line; }));
      }
      // A command needs an absolute program path to be accepted. The field's own key is its last
      // argument, so commands that changed places would be noticed.
      return json::array({"/usr/bin/logger", "-t", "polarune", f.key}).dump();
  }
  return {};
}

// For files that should be accepted. A refusal is recorded with its reason, and an empty import is
// returned so that the test can go on without reading an empty optional.
SettingsImport importOf(const std::string& path) {
  const SettingsFileRead read = readSettingsFileAt(path);
  EXPECT_TRUE(read.import) << read.error;
  return read.import.value_or(SettingsImport{});
}

TEST(SettingsFileTest, EverySettingTravelsToAFreshProfile) {
  // The expected values and the exported file are declared outside the inner block because they
  // have to outlive the first profile.
  std::map<std::string, std::string> stored;
  json record;
  // A folder of its own, apart from both sandboxes, so the file is still there when the first one
  // is gone.
  QTemporaryDir out;
  const std::string file = out.filePath("setup.json").toStdString();
  {
    // The first profile lives in this block alone and is removed at its end, so what the second
    // one holds can have come through the file and no other way.
    Sandbox a;
    ASSERT_TRUE(a.ready());
    PreferenceStore& store = *StorageManager::sharedPreferences();
    // Goes through the program's own table of fields, so a preference added there is tested
    // without a change here, as long as unusualValue() finds a valid value for it.
    for (const PreferenceField& f : preferenceFields()) {
      stored[f.key] = unusualValue(f);
      store.setString(f.key, stored[f.key]);
    }
    // Two entries that must stay behind. Their values are easy to recognise, so the exported text
    // can be searched for them.
    store.setString("KServerUrl", "http://127.0.0.1:9999");
    store.setString("serialNumber", "machine-a");
    Config& c = Global::instance().config;
    c.startTemperatureOfDocMode = 5;
    c.endTemperatureOfEntertainmentMode = 77;
    c.expertModeDifference = 9;
    c.blueAutoConnect = false;
    c.blueAutoConnectName = "Cooler A";
    c.modeIndex = 2;
    c.schemeIndex = 2;
    c.waterScheme = 2;
    c.fanScheme = 1;
    c.langCode = "en";
    c.fontCode = "kuaile";
    c.isAdvanced = true;
    // The five curves hold different numbers, so one that was imported into another's place would
    // not compare equal.
    c.diffCtl = std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    c.temperCtl = std::make_shared<std::vector<int>>(
        std::vector<int>{40, 39, 38, 37, 36, 35, 34, 33, 32, 31});
    c.powerCtl =
        std::make_shared<std::vector<int>>(std::vector<int>{5, 10, 20, 30, 40, 50, 60, 70, 80, 99});
    c.fanPowerCtl = std::make_shared<std::vector<int>>(
        std::vector<int>{11, 22, 33, 44, 55, 66, 77, 88, 99, 100});
    c.waterPowerCtl =
        std::make_shared<std::vector<int>>(std::vector<int>{9, 19, 29, 39, 49, 59, 69, 79, 89, 98});
    // Saved before the export, so the store and the record in memory agree when the file is
    // written.
    Global::instance().saveConfig();
    record = c.toJson();
    std::string error;
    ASSERT_TRUE(exportSettingsFile(file, error)) << error;
  }
  const std::string text = readAll(file);
  // Nothing of the account or the machine travels.
  EXPECT_EQ(text.find("9999"), std::string::npos);
  // Searches the whole text and not single fields, so the value would be found wherever it had
  // slipped in.
  EXPECT_EQ(text.find("machine-a"), std::string::npos);
  EXPECT_EQ(text.find("KUser"), std::string::npos);

  Sandbox b;
  ASSERT_TRUE(b.ready());
  const SettingsImport import = importOf(file);
  EXPECT_TRUE(import.unknownFields.empty());
  std::string error;
  ASSERT_TRUE(applySettingsImport(import, error)) << error;
  PreferenceStore& store = *StorageManager::sharedPreferences();
  for (const auto& [key, value] : stored) {
    // "(none)" stands in for a missing key and equals none of the expected values, so a lost
    // preference fails with its key in the message.
    EXPECT_EQ(store.getString(key).value_or("(none)"), value) << key;
  }
  EXPECT_FALSE(store.getString("serialNumber"));
  EXPECT_FALSE(store.getString("KServerUrl"));
  EXPECT_EQ(Global::instance().config.toJson(), record);
  // The stored record is checked as well as the one in memory. If KConfig were missing, "{}" would
  // give a default Config, which differs from the record set up above.
  EXPECT_EQ(Config::fromJson(json::parse(store.getString("KConfig").value_or("{}"))).toJson(),
            record);
  // The control reads the imported curves at once.
  EXPECT_EQ(Const::value(CurveTable::powerModeTempers, Const::kCustomScheme, 9), 99);
  EXPECT_EQ(Const::value(CurveTable::tempDiffModeFanPower, Const::kCustomScheme, 0), 11);

  // The same file again changes nothing.
  EXPECT_TRUE(importOf(file).changes.empty());
}

TEST(SettingsFileTest, ImportListsWhatItChanges) {
  Sandbox box;
  ASSERT_TRUE(box.ready());
  // Gives this preference a stored value, so its change has a text before and after. Preferences
  // without one are listed with an empty text before.
  StorageManager::sharedPreferences()->setString("history/enabled", "1");
  const std::string path = box.path("in.json");
  writeAll(path, R"({"format": "polarune-settings", "version": 1, "revision": 0,
    "settings": {"schemeIndex": 1},
    "preferences": {"history/enabled": false, "appearance/mode": "dark",
                    "alertCommands/cpu-hot/raise": ["/usr/bin/logger", "hot; rm -rf ~"]}})");
  const SettingsImport import = importOf(path);
  std::map<std::string, std::pair<std::string, std::string>> changes;
  // Keyed by field name. Looking up a field that is not in the list yields a pair of empty texts,
  // so a missing change fails the comparison instead of throwing.
  for (const auto& c : import.changes) changes[c.field] = {c.before, c.after};
  // The record has a value for its fields even when nothing was stored, so the text before is the
  // default 0 and not empty.
  EXPECT_EQ(changes["settings.schemeIndex"], std::make_pair(std::string("0"), std::string("1")));
  EXPECT_EQ(changes["preferences.history/enabled"],
            std::make_pair(std::string("true"), std::string("false")));
  // Values are listed as JSON text, so a word keeps its quotation marks and a stored "1" appears
  // as true.
  EXPECT_EQ(changes["preferences.appearance/mode"],
            std::make_pair(std::string(), std::string("\"dark\"")));
  // A command is shown whole, each argument as it will be passed, before anything runs it.
  EXPECT_EQ(changes["preferences.alertCommands/cpu-hot/raise"],
            std::make_pair(std::string(), std::string(R"(["/usr/bin/logger","hot; rm -rf ~"])")));
}

// One refused file: what is wrong with it, its text, and a fragment that the reason given to the
// user has to contain.
struct BadFile {
  const char* what;
  std::string text;
  const char* namedInReason;
};

// Wraps a body in a valid header, so that the body is the one thing wrong. An empty body adds no
// comma: fileWith("", 2) ends with "revision": 0} and is still proper JSON.
std::string fileWith(const std::string& body, int version = 1, int revision = 0) {
  return R"({"format": "polarune-settings", "version": )" + std::to_string(version) +
         R"(, "revision": )" + std::to_string(revision) + (body.empty() ? "" : ", " + body) + "}";
}

// A depth of 2 gives [[]]. With 12, inside the settings object and the outer one, the text nests
// 14 levels deep.
std::string deepList(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(SettingsFileTest, BadFilesAreRefusedNamingTheFieldAndChangeNothing) {
  // Some files break more than one rule, and the expected fragment settles which is reported. The
  // oversized file also has an unknown key "pad" but must be refused for its size; the deep list
  // is no valid curve either but must be refused for its nesting. 1e400 does not fit a double, so
  // the parser already rejects it and no field is named.
  const BadFile cases[] = {
      {"not JSON", "{\"format\": ", "not JSON"},
      {"not an object", "[1, 2]", "not a settings object"},
      {"another format", R"({"format": "other", "version": 1, "revision": 0})", "\"format\""},
      {"no version", R"({"format": "polarune-settings", "revision": 0})", "\"version\""},
      {"newer version", fileWith("", 2), "\"version\" 2"},
      {"revision not a number", R"({"format": "polarune-settings", "version": 1, "revision": "x"})",
       "\"revision\""},
      {"record not an object", fileWith(R"("settings": [])"), "\"settings\""},
      {"record field of the wrong type", fileWith(R"("settings": {"temperCtl": "hot"})"),
       "settings.temperCtl"},
      {"record field out of range", fileWith(R"("settings": {"schemeIndex": 7})"),
       "settings.schemeIndex"},
      {"record number too large for any type", fileWith(R"("settings": {"fanScheme": 1e400})"),
       "not JSON"},
      {"curve too long", fileWith(R"("settings": {"powerCtl": [1,2,3,4,5,6,7,8,9,10,11]})"),
       "settings.powerCtl"},
      {"curve value out of range", fileWith(R"("settings": {"powerCtl": [0, 200]})"),
       "settings.powerCtl"},
      {"language not one of ours", fileWith(R"("settings": {"langCode": "xx"})"),
       "settings.langCode"},
      {"unknown record field", fileWith(R"("settings": {"turbo": true})"), "settings.turbo"},
      {"preference of the wrong type", fileWith(R"("preferences": {"history/enabled": "yes"})"),
       "preferences.history/enabled"},
      {"preference out of range", fileWith(R"("preferences": {"alerts/cpu-hot/threshold": 500})"),
       "preferences.alerts/cpu-hot/threshold"},
      {"preference not whole", fileWith(R"("preferences": {"applied/graceSeconds": 2.5})"),
       "preferences.applied/graceSeconds"},
      {"preference choice unknown", fileWith(R"("preferences": {"appearance/mode": "purple"})"),
       "preferences.appearance/mode"},
      {"login token", fileWith(R"("preferences": {"KUser": "{\"token\": \"t\"}"})"),
       "preferences.KUser"},
      {"account server", fileWith(R"("preferences": {"KServerUrl": "http://evil"})"),
       "preferences.KServerUrl"},
      {"machine identity", fileWith(R"("preferences": {"serialNumber": "x"})"),
       "preferences.serialNumber"},
      {"command through a relative path",
       fileWith(R"("preferences": {"alertCommands/cpu-hot/raise": ["sh", "-c", "x"]})"),
       "preferences.alertCommands/cpu-hot/raise"},
      {"command as one string",
       fileWith(R"("preferences": {"alertCommands/cpu-hot/raise": "/bin/sh -c x"})"),
       "preferences.alertCommands/cpu-hot/raise"},
      {"rule that cannot be used",
       fileWith(R"("preferences": {"rules/list": [{"name": "X", "mode": "turbo",
                                                   "when": {"programs": ["a"]}}]})"),
       "preferences.rules/list"},
      {"settle time out of range", fileWith(R"("preferences": {"rules/settleSeconds": 601})"),
       "preferences.rules/settleSeconds"},
      {"unknown top-level key", fileWith(R"("extra": 1)"), "\"extra\""},
      {"over 1 MiB", fileWith(R"("pad": ")" + std::string(kSettingsFileMaxBytes, 'x') + "\""),
       "larger than 1 MiB"},
      {"nested too deep", fileWith(R"("settings": {"powerCtl": )" + deepList(12) + "}"),
       "nests deeper"},
      // A mistake after a good field: the good one is not applied either.
      {"good field then a bad one",
       fileWith(R"("preferences": {"history/enabled": false, "alerts/hysteresis": -1})"),
       "preferences.alerts/hysteresis"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    // A new profile per case, so whatever one bad file might have changed cannot hide or cause a
    // failure in the next.
    Sandbox box;
    ASSERT_TRUE(box.ready());
    PreferenceStore& store = *StorageManager::sharedPreferences();
    // Puts something in the store so that its file exists; two readings of a missing file would
    // both be empty and agree for no reason. The value is also the opposite of the false in the
    // last case, so applying that good field would show.
    store.setString("history/enabled", "1");
    Global::instance().saveConfig();
    const std::string before = readAll(store.fileName());
    const json record = Global::instance().config.toJson();
    const std::string path = box.path("bad.json");
    writeAll(path, c.text);
    const SettingsFileRead read = readSettingsFileAt(path);
    // Nothing is applied here: reading alone has to find the mistake, and it returns no import
    // that a caller could go on with.
    EXPECT_FALSE(read.import);
    EXPECT_NE(read.error.find(c.namedInReason), std::string::npos) << read.error;
    // The whole file is compared, so a changed, added or rewritten entry would be noticed even if
    // its field is not the one under test.
    EXPECT_EQ(readAll(store.fileName()), before);
    EXPECT_EQ(Global::instance().config.toJson(), record);
  }
}

TEST(SettingsFileTest, UnknownFieldsOfANewerRevisionAreSkipped) {
  Sandbox box;
  ASSERT_TRUE(box.ready());
  const std::string path = box.path("newer.json");
  // The raised revision is what makes unknown fields acceptable. The same "turbo" with revision 0
  // is refused in the test above, and a raised version is refused whatever else the file holds.
  writeAll(path, fileWith(R"("settings": {"schemeIndex": 2, "turbo": true},
    "preferences": {"history/enabled": false, "rules/next": [1]}, "extra": {})",
                          1, kSettingsFileRevision + 1));
  const SettingsImport import = importOf(path);
  // The order is top-level keys, then settings, then preferences, not the order in the text, where
  // "extra" comes last.
  EXPECT_EQ(import.unknownFields,
            (std::vector<std::string>{"extra", "settings.turbo", "preferences.rules/next"}));
  std::string error;
  ASSERT_TRUE(applySettingsImport(import, error)) << error;
  PreferenceStore& store = *StorageManager::sharedPreferences();
  // The known fields beside the skipped ones are still applied. JSON false is stored as the flag's
  // off text, "0".
  EXPECT_EQ(store.getString("history/enabled"), "0");
  EXPECT_FALSE(store.getString("rules/next"));
  EXPECT_EQ(Global::instance().config.schemeIndex, 2);
  // Searches the raw store, since a skipped field kept inside the saved record would not show up
  // in a lookup by preference key.
  EXPECT_EQ(readAll(store.fileName()).find("turbo"), std::string::npos);
}

TEST(SettingsFileTest, ExportThatCannotBeWrittenLeavesNoFile) {
  Sandbox box;
  ASSERT_TRUE(box.ready());
  // A folder nobody may create files in (root included), and a "folder" that is a file.
  writeAll(box.path("plain"), "x");
  for (const std::string& path :
       {std::string("/proc/polarune-settings.json"), box.path("plain") + "/settings.json"}) {
    SCOPED_TRACE(path);
    // Only names the export could have left (the file, a temporary beside it): /proc's other
    // entries come and go with every process the machine starts meanwhile.
    const QDir folder(QFileInfo(QString::fromStdString(path)).path());
    const QStringList mine{QStringLiteral("*settings*")};
    // Hidden entries are included because a temporary file may have a name that starts with a dot,
    // which a plain listing leaves out.
    const auto entries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = folder.entryList(mine, entries);
    std::string error;
    EXPECT_FALSE(exportSettingsFile(path, error));
    // The message has to name the path, so that a user can tell which place refused the file.
    EXPECT_NE(error.find("cannot write " + path), std::string::npos) << error;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    // Catches a temporary file left beside the target, which the check on the target alone would
    // miss. Under "plain" both listings are empty, as it is no folder.
    EXPECT_EQ(folder.entryList(mine, entries), before);
  }
}

}  // namespace
