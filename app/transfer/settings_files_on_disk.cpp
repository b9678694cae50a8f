/*
 * Connects the settings text to real files, taking the current state from the open preference
 * store and Global's record. Exporting builds the whole text in memory before the target is
 * opened; importing reads the bytes and passes them on for checking. Without an open store both
 * stop with a message before they touch the disk.
 */
#include "transfer/settings_files_on_disk.h"

#include "common/global.h"
#include "common/storage_manager.h"

#include <QFile>
#include <QSaveFile>

namespace polarune::app {

bool exportSettingsFile(const std::string& path, std::string& error) {
  PreferenceStore* store = StorageManager::sharedPreferences();
  if (!store) {
    error = "the preference store is not open";
    return false;
  }
  const std::string text = settingsFileText(Global::instance().config, *store);
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) {
    error = "cannot write " + path + ": " + file.errorString().toStdString();
    return false;
  }
  // A short write skips commit(), the step that replaces the target, so an existing file keeps its
  // old contents.
  if (file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.commit()) {
    error = "cannot write " + path + ": " + file.errorString().toStdString();
    file.cancelWriting();
    return false;
  }
  return true;
}

SettingsFileRead readSettingsFileAt(const std::string& path) {
  SettingsFileRead read;
  PreferenceStore* store = StorageManager::sharedPreferences();
  if (!store) {
    read.error = "the preference store is not open";
    return read;
  }
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    read.error = "cannot read " + path + ": " + file.errorString().toStdString();
    return read;
  }
  // One byte more than the limit is enough to know the file is too large.
  const QByteArray bytes = file.read(static_cast<qint64>(kSettingsFileMaxBytes) + 1);
  // The view borrows the memory of `bytes`, which lives until the call returns. The extra byte of
  // an oversized file makes the size check there refuse it.
  return readSettingsFile(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                          Global::instance().config, *store);
}

}  // namespace polarune::app
