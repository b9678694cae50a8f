// The settings rows "Export settings" and "Import settings" pressed: the file comes from the
// file choice's preset, the dialogs are answered by preset replies. An import is shown before
// it is applied and cancelling it changes nothing; a refused file or an unwritable place says
// why in the dialog.
#include "screens/settings_transfer_rows.h"
#include "common/events.h"
#include "common/global.h"
#include "common/storage_manager.h"
#include "components/dialogs.h"
#include "components/file_choice.h"
#include "named_child.h"
#include "sandbox.h"
#include "transfer/settings_import.h"

#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace polarune::app;
using polarune::test::child;
using polarune::test::Sandbox;

namespace {

// The member order matters: box_ is built before rows_ and destroyed after it, so the sandbox
// exists for the whole life of the rows under test.
class SettingsTransferRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.ready());
    DialogSeam::clearShown();
  }
  // The preset reply, the preset path and the list of shown dialogs are static state that outlives
  // the fixture, so they are reset here or they would answer the next test's dialogs.
  void TearDown() override {
    DialogSeam::setPresetReply(std::nullopt);
    DialogSeam::clearShown();
    FileChoiceSeam::setPresetPath(std::nullopt);
  }

  // Both presets must be in place before click(), because the callers check the outcome as soon as
  // it returns, without running an event loop. An empty path stands for a file choice that was
  // cancelled.
  void press(const char* row, const std::string& path, DialogSeam::Reply reply) {
    FileChoiceSeam::setPresetPath(QString::fromStdString(path));
    DialogSeam::setPresetReply(reply);
    child<QPushButton>(&rows_, row)->click();
  }

  // The QFile closes when it goes out of scope, so the text is on disk before the import reads it.
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void write(const std::string& path, const char* text) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

  Sandbox box_;
  SettingsTransferRows rows_;
};

// Holds one setting that differs from its default (schemeIndex 2 against 0), one known preference
// and one key the program does not know, so a single import covers a change, an addition and a
// skip.
constexpr const char* kFile = R"({"format": "polarune-settings", "version": 1, "revision": 2,
  "settings": {"schemeIndex": 2}, "preferences": {"history/enabled": false, "later/key": 1}})";

TEST_F(SettingsTransferRowsTest, ImportShowsTheChangesAndAppliesOnlyWhenConfirmed) {
  int imported = 0;
  const Subscription s =
      eventBus.on<SettingsImportedEvent>([&](const SettingsImportedEvent&) { ++imported; });
  const std::string path = box_.path("in.json");
  write(path, kFile);

  press("importSettingsTile", path, DialogSeam::Reply::Cancel);
  // ASSERT rather than EXPECT, because the next line indexes element 0 of the list.
  ASSERT_EQ(DialogSeam::shown().size(), 1u);
  const QString asked = DialogSeam::shown()[0].message;
  EXPECT_TRUE(asked.contains("settings.schemeIndex: 0 → 2")) << asked.toStdString();
  EXPECT_TRUE(asked.contains("preferences.history/enabled: - → false")) << asked.toStdString();
  // The field a newer version added is named as skipped.
  EXPECT_TRUE(asked.contains("preferences.later/key")) << asked.toStdString();
  // After Cancel, all three traces of an import must be absent: the config value, the stored
  // preference and the event.
  EXPECT_EQ(Global::instance().config.schemeIndex, 0);
  EXPECT_FALSE(StorageManager::sharedPreferences()->getString("history/enabled"));
  EXPECT_EQ(imported, 0);

  press("importSettingsTile", path, DialogSeam::Reply::Confirm);
  EXPECT_EQ(Global::instance().config.schemeIndex, 2);
  // The JSON false that the dialog listed as "false" is stored as the string "0".
  EXPECT_EQ(StorageManager::sharedPreferences()->getString("history/enabled"), "0");
  EXPECT_FALSE(StorageManager::sharedPreferences()->getString("later/key"));
  EXPECT_EQ(imported, 1);
}

// The reply is preset to Confirm in every step, so a missing change comes from the refusal itself
// and not from a cancelled dialog.
TEST_F(SettingsTransferRowsTest, RefusalsSayWhy) {
  const std::string bad = box_.path("bad.json");
  write(bad, R"({"format": "polarune-settings", "version": 1, "revision": 0,
    "settings": {"fanScheme": "max"}})");
  press("importSettingsTile", bad, DialogSeam::Reply::Confirm);
  ASSERT_EQ(DialogSeam::shown().size(), 1u);
  EXPECT_TRUE(DialogSeam::shown()[0].message.contains("settings.fanScheme"));
  EXPECT_EQ(Global::instance().config.fanScheme, 0);

  DialogSeam::clearShown();
  // Linux lets nobody create files in /proc, not even root, so this write fails whichever user
  // runs the test.
  press("exportSettingsTile", "/proc/polarune-settings.json", DialogSeam::Reply::Confirm);
  ASSERT_EQ(DialogSeam::shown().size(), 1u);
  EXPECT_TRUE(DialogSeam::shown()[0].message.contains("/proc/polarune-settings.json"));

  DialogSeam::clearShown();
  const std::string good = box_.path("out.json");
  press("exportSettingsTile", good, DialogSeam::Reply::Confirm);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(good)));
  // A cancelled file dialog does nothing.
  DialogSeam::clearShown();
  press("importSettingsTile", "", DialogSeam::Reply::Confirm);
  EXPECT_TRUE(DialogSeam::shown().empty());
}

}  // namespace
