/*
 * Runs the real start-up against a temporary ini file, a scripted bridge and no session bus, then
 * looks at what it left in Global, the curve tables, the localizations and the file. Stored values
 * and bridge answers have to be in place before runStartUp, which pumps the engine until the
 * window callback fires. The state is process-wide, so the fixture resets it around each test. A
 * restart inside a test is made by closing StorageManager, resetting Global and running start-up
 * again.
 */
#include "common/start_up.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "common/const.h"
#include "common/first_language.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "common/secret_store.h"
#include "qt_app.h"
#include "stand_in_bridge.h"

namespace polarune::app {
namespace {

using nlohmann::ordered_json;

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The no-keyring path: without a session bus no Secret Service can answer.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    test::qtApp();
    Global::instance().reset();
    MyLocalizations::instance().clear();
    NativeMethod::instance().attach(engine.uiMessenger());
    options.assetsDir = APP_SOURCE_DIR;
    options.storage.iniPath = iniPath().toStdString();
    options.storage.keyringService = "polarune-test";
    SecretStore::setHelperPath(POLARUNE_KEYRING_HELPER);
  }
  void TearDown() override {
    // Detached first, while the engine that owns the messenger is still alive; the members are
    // destroyed only after TearDown.
    NativeMethod::instance().detach();
    StorageManager::close();
    MyLocalizations::instance().clear();
    Global::instance().reset();
  }
  QString iniPath() const { return dir.path() + "/polarune.ini"; }
  // Writes through a separate QSettings, behind StorageManager's back, so it is used only before a
  // run or after a close. The sync puts the value on disk for the next start-up to load.
  void store(const QString& key, const QString& value) {
    QSettings s(iniPath(), QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
  }
  // Reads the raw text, so a search finds a key or a value wherever it stands. A file that cannot
  // be opened gives an empty string.
  QString fileText() {
    QFile f(iniPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Runs the start-up; returns what it printed. Fails the test when no window was shown.
  std::string runStartUp() {
    bool shown = false;
    // gtest allows one stdout capture at a time, so a test must not have its own capture open when
    // it calls this.
    testing::internal::CaptureStdout();
    StartUp::run(options, [&] { shown = true; });
    const bool finished = test::pumpUntil(engine, [&] { return shown; });
    // The capture ends before the check, so a start-up that never showed the window still reports
    // what it printed.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(finished) << out;
    return out;
  }

  QTemporaryDir dir;
  engine::HeadlessEngine engine;
  test::StandInBridge bridge{engine};
  StartUpOptions options;
};

TEST_F(StartUpTest, FirstRunFillsGlobalAndPrintsTheIdentityLine) {
  bridge.answerStartUp("Linux 6.1.0");
  const std::string out = runStartUp();
  Global& g = Global::instance();
  // A new record, in the system's language.
  Config expected;
  expected.langCode = languageOfLocale(systemLocaleName());
  // Comparing the JSON texts covers each serialized setting at once.
  EXPECT_EQ(g.config.toJsonText(), expected.toJsonText());
  EXPECT_FALSE(g.user.has_value());
  EXPECT_EQ(g.platform, "Linux 6.1.0");
  EXPECT_EQ(g.softVersion, "1.0.0");
  EXPECT_EQ(g.softBuildVersion, "2110121025");
  ASSERT_FALSE(g.serialNumber.empty());
  EXPECT_EQ(NativeMethod::instance().getString("serialNumber"), g.serialNumber);
  EXPECT_NE(out.find("local init\n"), std::string::npos);
  EXPECT_NE(out.find("serialNumber " + g.serialNumber + " platform Linux 6.1.0\n"),
            std::string::npos)
      << out;
  // The build version is not asked for on a Linux platform, so only two calls appear although
  // softBuildVersion is filled.
  EXPECT_EQ(bridge.callNames(), (std::vector<std::string>{"getPlatformVersion", "getVersion"}));
  EXPECT_TRUE(MyLocalizations::instance().hasTable("en"));
}

TEST_F(StartUpTest, CorruptStoredSettingsFallBackToDefaults) {
  struct Case {
    const char* stored;
    int modeIndex;  // what the loaded record holds
    int schemeIndex;
  };
  // In the last case the mistyped modeIndex becomes -1, not the 0 of a default record, while
  // schemeIndex keeps its stored 1.
  const Case cases[] = {
      {"", 0, 0},                                       // empty text: as if absent
      {"not json", 0, 0},                               // unreadable: defaults
      {"[1,2,3]", 0, 0},                                // not a settings object
      {"\"{}\"", 0, 0},                                 // a JSON text, not an object
      {R"({"modeIndex":"2","schemeIndex":1})", -1, 1},  // one wrong type: the rest loads
  };
  bridge.answerStartUp();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Without this, values loaded by the case before could pass for the result of this one.
    Global::instance().reset();
    store("KConfig", c.stored);
    runStartUp();
    EXPECT_EQ(Global::instance().config.modeIndex, c.modeIndex);
    EXPECT_EQ(Global::instance().config.schemeIndex, c.schemeIndex);
    // Closing makes the next run load the file afresh, after store() has changed it.
    StorageManager::close();
  }
}

TEST_F(StartUpTest, BridgeFailuresAndMissingLanguageFilesStillShowTheWindow) {
  bridge.fail("getPlatformVersion");
  // The two kinds of failure end differently: the failed platform call leaves an empty text, the
  // unanswered version call leaves no value. Neither holds the window back for good.
  bridge.leaveUnanswered("getVersion");
  QTemporaryDir noAssets;
  options.assetsDir = noAssets.path().toStdString();
  const std::string out = runStartUp();
  EXPECT_EQ(Global::instance().platform, "");
  EXPECT_FALSE(Global::instance().softVersion.has_value());
  EXPECT_EQ(Global::instance().softBuildVersion, "2110121025");
  // Nothing follows the label, so the identity line is printed even with no platform known.
  EXPECT_NE(out.find(" platform \n"), std::string::npos) << out;
  EXPECT_FALSE(MyLocalizations::instance().hasTable("zh"));
}

TEST_F(StartUpTest, StoredCustomCurvesDriveTheTablesFromTheStart) {
  bridge.answerStartUp();
  Config stored;
  // The stored lists take over the row of scheme 2, which is why the checks below look at that
  // row.
  stored.schemeIndex = 2;
  stored.diffCtl =
      std::make_shared<std::vector<int>>(std::vector<int>{1, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  // A short list replaces only the leading columns: 10 and 20 go into columns 0 and 1, and columns
  // 2 to 9 keep 41 to 48. The empty list on the next line leaves its row at the initial values.
  stored.fanPowerCtl = std::make_shared<std::vector<int>>(std::vector<int>{10, 20});
  stored.temperCtl = std::make_shared<std::vector<int>>();
  store("KConfig", QString::fromStdString(stored.toJsonText()));
  runStartUp();

  Config& config = Global::instance().config;
  EXPECT_EQ(Const::row(CurveTable::tempDiffModeTempers, config.schemeIndex),
            (std::array<int, 10>{1, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Const::row(CurveTable::tempDiffModeFanPower, 2),
            (std::array<int, 10>{10, 20, 41, 42, 43, 44, 45, 46, 47, 48}));
  EXPECT_EQ(Const::row(CurveTable::tempModeTempers, 2),
            Const::initialRow(CurveTable::tempModeTempers, 2));
  // Shared, not copied: the settings list and the row are one.
  EXPECT_EQ(Const::tempDiffModeTempers()[2], config.diffCtl);
}

TEST_F(StartUpTest, AutomaticControlUsesTheStoredCurveBeforeAnyScreenOpened) {
  bridge.answerStartUp();
  bridge.answer("cmd", true);
  Config stored;
  stored.modeIndex = 0;
  stored.schemeIndex = 2;
  // Counting from 0, column 3 holds 11, a value found nowhere else in the row, so a wrong column
  // would show in the command.
  stored.diffCtl =
      std::make_shared<std::vector<int>>(std::vector<int>{0, 0, 2, 11, 7, 8, 9, 9, 9, 9});
  store("KConfig", QString::fromStdString(stored.toJsonText()));
  runStartUp();
  // Drops the calls made by start-up, so the single call expected below can only come from the
  // control step.
  bridge.clearCalls();

  // A new-protocol cooler in automatic mode; five readings of 45 °C select column 3.
  Fan& fan = Global::instance().fan;
  fan.version = 1;
  fan.mode = 4;
  fan.lastMode = 4;
  Global::instance().newModeSecondTempers = {45, 45, 45, 45, 45};
  testing::internal::CaptureStdout();
  NativeMethod::instance().autoControlStep();
  testing::internal::GetCapturedStdout();

  // The log is read without pumping, so the command has to be sent before autoControlStep returns.
  const auto calls = bridge.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "cmd");
  const auto* args = calls[0].arguments.get<engine::ValueMap>();
  ASSERT_NE(args, nullptr);
  // Target 11 (0x0b) from the stored row; pump and fan 42 from the safe rows.
  EXPECT_TRUE(args->at("hex") == engine::Value("840002010b02002a000002002a000004001e0000"));
}

TEST_F(StartUpTest, DownloadedSettingsAreAppliedAndKeptAcrossARestart) {
  bridge.answerStartUp();
  runStartUp();
  // The last of the ten powerCtl entries is 95, which is what column 9 of row 2 is checked for,
  // both now and after the restart.
  Config downloaded = Config::fromJson(ordered_json::parse(
      R"({"modeIndex":2,"schemeIndex":2,"powerCtl":[5,15,25,35,45,55,65,75,85,95],"langCode":"en"})"));
  std::optional<bool> stored;
  Global::instance().replaceConfigFromDownload(downloaded, [&](bool ok) { stored = ok; });
  // The restart must wait for this callback, which reports whether the settings were stored;
  // closing earlier could reload the old ones.
  ASSERT_TRUE(test::pumpUntil(engine, [&] { return stored.has_value(); }));
  EXPECT_TRUE(*stored);
  EXPECT_EQ(Const::value(CurveTable::powerModeTempers, 2, 9), 95);

  // Restart.
  StorageManager::close();
  Global::instance().reset();
  runStartUp();
  EXPECT_EQ(Global::instance().config.modeIndex, 2);
  EXPECT_EQ(Global::instance().config.langCode, "en");
  EXPECT_EQ(Const::value(CurveTable::powerModeTempers, 2, 9), 95);
}

TEST_F(StartUpTest, WithoutAKeyringTheLoginIsKeptForThisRunOnly) {
  bridge.answerStartUp();
  // An unprotected value left by an older build is still read.
  store("KUser", R"({"token":"old","user_name":"ann"})");
  const std::string out = runStartUp();
  EXPECT_NE(out.find("keyring: no Secret Service"), std::string::npos) << out;
  auto* prefs = StorageManager::sharedPreferences();
  ASSERT_NE(prefs, nullptr);
  EXPECT_FALSE(prefs->keyringAvailable());
  EXPECT_EQ(prefs->getString("KUser"), R"({"token":"old","user_name":"ann"})");

  std::optional<bool> stored;
  prefs->setString("KUser", R"({"token":"secret-token"})", [&](bool ok) { stored = ok; });
  ASSERT_TRUE(test::pumpUntil(engine, [&] { return stored.has_value(); }));
  // False says the value was not stored for good, yet the read that follows returns the new one,
  // held in memory for this run.
  EXPECT_FALSE(*stored);
  EXPECT_EQ(prefs->getString("KUser"), R"({"token":"secret-token"})");
  // The old login is gone from the file as well: neither its token nor its key remains after the
  // new value was set.
  EXPECT_FALSE(fileText().contains("token")) << fileText().toStdString();
  EXPECT_FALSE(fileText().contains("KUser"));
}

#if __has_include("common/user_loader.h")
TEST_F(StartUpTest, CorruptStoredUserIsClearedAndStartUpGoesOn) {
  bridge.answerStartUp();
  // One text that does not parse, one object with a mistyped field and one value that is not an
  // object.
  for (const char* text : {"not json", R"({"control":"1"})", "[]"}) {
    SCOPED_TRACE(text);
    Global::instance().reset();
    store("KUser", text);
    runStartUp();
    EXPECT_FALSE(Global::instance().user.has_value());
    auto stored = StorageManager::sharedPreferences()->getString("KUser");
    // A removed key and an empty text both count as cleared.
    EXPECT_TRUE(!stored || stored->empty());
    StorageManager::close();
  }
}
#endif

}  // namespace
}  // namespace polarune::app
