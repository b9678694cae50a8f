// The advanced settings' rows for a program left running, pressed for real: what they
// store (outside "KConfig"), the autostart file they write and remove, and a folder that
// cannot be written.
#include "home_fixture.h"

#include "common/storage_manager.h"
#include "components/dialogs.h"
#include "control/autostart_file.h"
#include "control/background_settings.h"
#include "screens/advanced_setting.h"
#include "screens/background_settings_rows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gmock/gmock.h>

namespace polarune::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Points XDG_CONFIG_HOME at a temporary folder for the length of each test, so the autostart file
// is written there and not in the user's own configuration.
class BackgroundSettingsTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    ASSERT_TRUE(configHome_.isValid());
    saved_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
  }
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", saved_);
    HomeTest::TearDown();
  }
  // A missing key reads as "<absent>", which keeps it apart from a key stored with an empty
  // string.
  std::string stored(const char* key) {
    return StorageManager::sharedPreferences()->getString(key).value_or("<absent>");
  }

  QTemporaryDir configHome_;
  QByteArray saved_;
};

TEST_F(BackgroundSettingsTest, RowsStartOffAndStoreOutsideTheSyncedRecord) {
  auto* rows = show(new BackgroundSettingsRows);
  auto* keep = child<ToggleSwitch>(rows, "keepRunningSwitch");
  auto* exitMode = child<QComboBox>(rows, "exitModeCombo");
  ASSERT_TRUE(keep && exitMode);
  EXPECT_FALSE(keep->isChecked());
  EXPECT_FALSE(child<ToggleSwitch>(rows, "startAtLoginSwitch")->isChecked());
  EXPECT_EQ(exitMode->currentIndex(), 0);
  EXPECT_EQ(exitMode->currentText(), "保持当前状态");
  // With no exit mode chosen there is nothing to hand over before sleep, so this switch starts
  // disabled.
  EXPECT_FALSE(child<ToggleSwitch>(rows, "sleepHandOverSwitch")->isEnabled());

  QTest::mouseClick(keep, Qt::LeftButton);
  // Setting the index from code does not send activated, which Qt keeps for a user's choice, so
  // the test emits it by hand. The first entry means no mode, which shifts the others by one:
  // index 2 is stored as mode 1.
  exitMode->setCurrentIndex(2);
  emit exitMode->activated(2);
  EXPECT_EQ(stored("background/keepRunning"), "true");
  EXPECT_EQ(stored("background/exitMode"), "1");  // entertainment, the cooler's mode 1
  const BackgroundSettings s = BackgroundSettings::current();
  EXPECT_TRUE(s.keepRunning);
  EXPECT_EQ(s.exitMode, 1);
  EXPECT_THAT(stored("KConfig"), Not(HasSubstr("keep")));

  // The hand-over before sleep follows the exit mode, on unless turned off.
  auto* sleepHandOver = child<ToggleSwitch>(rows, "sleepHandOverSwitch");
  ASSERT_TRUE(sleepHandOver);
  EXPECT_TRUE(sleepHandOver->isEnabled());
  EXPECT_TRUE(sleepHandOver->isChecked());
  // The sleep mode is taken from the exit mode while the switch is on, so choosing mode 1 above
  // gives 1 here too.
  EXPECT_EQ(BackgroundSettings::current().sleepMode(), 1);
  QTest::mouseClick(sleepHandOver, Qt::LeftButton);
  EXPECT_FALSE(sleepHandOver->isChecked());
  EXPECT_EQ(stored("background/handOverBeforeSleep"), "false");
  // An empty optional means no hand-over. It has to differ from 0, which is a mode of its own.
  EXPECT_FALSE(BackgroundSettings::current().sleepMode().has_value());
  EXPECT_EQ(BackgroundSettings::current().exitMode, 1);  // the exit itself is unchanged
  EXPECT_THAT(stored("KConfig"), Not(HasSubstr("Sleep")));

  // Back to "as it is": nothing to hand over, so the switch is off and cannot be pressed.
  exitMode->setCurrentIndex(0);
  emit exitMode->activated(0);
  EXPECT_FALSE(BackgroundSettings::current().exitMode.has_value());
  EXPECT_FALSE(sleepHandOver->isEnabled());
  EXPECT_FALSE(sleepHandOver->isChecked());
}

TEST_F(BackgroundSettingsTest, StoredValuesOutsideTheChoicesReadAsOff) {
  struct Case {
    std::string keep, mode;
    bool keepRunning;
    std::optional<int> exitMode;
  };
  // Only the exact word "true" turns the program's staying on: "yes" and an empty string read as
  // off. Modes 0 and 2 are accepted, while 3 and -1 fall outside the range and read as no mode.
  // The last row shows that "0" gives mode 0 and not an empty value.
  for (const Case& c : {Case{"true", "2", true, 2}, Case{"yes", "3", false, std::nullopt},
                        Case{"", "-1", false, std::nullopt}, Case{"false", "0", false, 0}}) {
    SCOPED_TRACE(c.keep + "/" + c.mode);
    // Written past the rows, whose controls offer no way to store values such as "yes" or "3".
    NativeMethod::instance().setString("background/keepRunning", c.keep);
    NativeMethod::instance().setString("background/exitMode", c.mode);
    const BackgroundSettings s = BackgroundSettings::current();
    EXPECT_EQ(s.keepRunning, c.keepRunning);
    EXPECT_EQ(s.exitMode, c.exitMode);
  }
}

TEST_F(BackgroundSettingsTest, StartAtLoginWritesAndRemovesTheAutostartFile) {
  auto* rows = show(new BackgroundSettingsRows);
  auto* login = child<ToggleSwitch>(rows, "startAtLoginSwitch");
  const QString file = configHome_.filePath("autostart/polarune.desktop");
  // The path must follow the redirected XDG_CONFIG_HOME, or the checks below would look at a
  // different file from the one written.
  EXPECT_EQ(QString::fromStdString(AutostartFile::path()), file);

  QTest::mouseClick(login, Qt::LeftButton);
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_TRUE(login->isChecked());
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const std::string text = in.readAll().toStdString();
  // The line breaks at both ends pin the whole Exec line: the program's path in quotes, then the
  // option outside them as a separate argument.
  EXPECT_THAT(text, HasSubstr("\nExec=\"" + QCoreApplication::applicationFilePath().toStdString() +
                              "\" --background\n"));
  EXPECT_THAT(text, HasSubstr("Type=Application\n"));

  QTest::mouseClick(login, Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(login->isChecked());

  // A file where the folder should be: nothing written, the switch stays off, one notice.
  ASSERT_TRUE(QDir(configHome_.filePath("autostart")).removeRecursively());
  // The folder has to go first, because a file cannot be created under a name a folder holds. With
  // a plain file there, the folder cannot be made, whatever the user's permissions are.
  QFile blocker(configHome_.filePath("autostart"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Drops notices from earlier steps, so that the count of one below belongs to this click.
  DialogSeam::clearShown();
  QTest::mouseClick(login, Qt::LeftButton);
  EXPECT_FALSE(login->isChecked());
  ASSERT_EQ(DialogSeam::shown().size(), 1u);
  EXPECT_THAT(DialogSeam::shown()[0].message.toStdString(), HasSubstr("无法写入开机启动文件"));
}

// Two layers of escaping meet in the Exec value. Inside the quotes a backslash goes before each
// dollar sign, backtick, double quote and backslash; then each backslash is doubled for the
// desktop file's string. So $HOME gets two backslashes in front, and one backslash in the path
// ends up as four. A percent sign is doubled instead, since a single one begins a field code.
TEST(AutostartExecTest, ProgramPathStaysOneArgument) {
  struct Case {
    std::string program;
    std::string exec;
  };
  for (const Case& c : {
           Case{"/usr/lib/polarune/polarune", "\"/usr/lib/polarune/polarune\""},
           Case{"/home/a b/polarune", "\"/home/a b/polarune\""},
           Case{"/x/$HOME/`id`/\"q\"/p", "\"/x/\\\\$HOME/\\\\`id\\\\`/\\\\\"q\\\\\"/p\""},
           Case{"/x\\y/p", "\"/x\\\\\\\\y/p\""},
           Case{"/opt/100%/p", "\"/opt/100%%/p\""},
       }) {
    EXPECT_EQ(AutostartFile::quotedExec(c.program), c.exec) << c.program;
  }
  std::string error;
  // A program must be given by an absolute path without line breaks. The last value begins with a
  // slash but would add a second Exec line to the file.
  for (const std::string bad : {"polarune", "", "/a\nExec=/bin/sh"}) {
    EXPECT_FALSE(AutostartFile::write(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace polarune::app
