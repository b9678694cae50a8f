/*
 * Applies a checked import to the running program: the preferences first, then the settings
 * record, then the events that announce the change. Each preference's old value is noted before
 * the new one is written, and a failed write puts the noted values back and returns false before
 * any event is fired.
 */
#include "transfer/settings_import.h"

#include "common/const.h"
#include "common/events.h"
#include "common/global.h"
#include "common/log_util.h"
#include "common/storage_manager.h"

#include <QSettings>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace polarune::app {

namespace {

// The callback writes to a local variable, so it has to run before setString returns; a result
// that has not arrived by then counts as a failure.
bool store(PreferenceStore& prefs, const std::string& key, const std::string& value) {
  bool stored = false;
  prefs.setString(key, value, [&stored](bool ok) { stored = ok; });
  return stored;
}

// Puts the keys back as they were before the import began. A key that was not there is
// removed through a second QSettings on the same file: within one process they share the
// file's contents, so the store sees the removal at once.
void restore(PreferenceStore& prefs,
             const std::vector<std::pair<std::string, std::optional<std::string>>>& before) {
  QSettings file(QString::fromStdString(prefs.fileName()), QSettings::IniFormat);
  for (const auto& [key, value] : before) {
    if (value) {
      store(prefs, key, *value);
    } else {
      file.remove(QString::fromStdString(key));
    }
  }
  file.sync();
}

}  // namespace

bool applySettingsImport(const SettingsImport& import, std::string& error) {
  PreferenceStore* prefs = StorageManager::sharedPreferences();
  if (!prefs) {
    error = "the preference store is not open";
    return false;
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> before;
  for (const auto& [key, text] : import.preferences) {
    // Noted before the write, so that the key whose write fails is among those put back.
    before.emplace_back(key, prefs->getString(key));
    if (!store(*prefs, key, text)) {
      restore(*prefs, before);
      error = "the preference store could not keep \"" + key + "\"";
      return false;
    }
  }
  Global& global = Global::instance();
  // This copy serves the rollback and, after a success, the comparison that decides on the
  // language and font events.
  const Config previous = global.config;
  if (import.settings) {
    const auto storedRecord = prefs->getString("KConfig");
    bool stored = false;
    global.replaceConfigFromDownload(Config::fromJson(*import.settings),
                                     [&stored](bool ok) { stored = ok; });
    if (!stored) {
      global.config = Config::fromJson(previous.toJson());
      // The custom rows are held apart from the record, so they are cleared and filled again once
      // the old record is back in place.
      Const::resetCustomRows();
      Const::applyCustomRows(global.config);
      if (storedRecord) store(*prefs, "KConfig", *storedRecord);
      restore(*prefs, before);
      error = "the preference store could not keep the settings record";
      return false;
    }
  }
  LogUtil::info("settings: imported " + std::to_string(import.changes.size()) + " changes");
  eventBus.fire(SettingsImportedEvent{});
  // Language and font events fire only when their value changed; the temperature event follows
  // every successful import.
  if (global.config.langCode != previous.langCode) eventBus.fire(LangChangeEvent{});
  if (global.config.fontCode != previous.fontCode) eventBus.fire(FontChangeEvent{});
  eventBus.fire(TemperChangeEvent{});
  return true;
}

}  // namespace polarune::app
