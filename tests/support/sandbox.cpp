/*
 * Resets the app's process-wide objects before and after a test, with a private settings store
 * open in between.
 */
#include "sandbox.h"

#include "common/global.h"
#include "common/my_localizations.h"
#include "common/request.h"
#include "common/storage_manager.h"
#include "qt_app.h"

namespace polarune::test {

Sandbox::Sandbox() {
  qtApp();
  app::Global::instance().reset();
  app::MyLocalizations::instance().clear();
  app::Request::instance().setTimeout(app::Request::kDefaultTimeout);
  app::Request::instance().setEndedHook({});
  app::StorageManager::close();
  // Without a folder no store is opened, and ready() stays false.
  if (!dir_.isValid()) return;
  app::StorageOptions options;
  options.iniPath = path("polarune.ini");
  options.useKeyring = false;
  // Without the keyring the store opens before init returns.
  app::StorageManager::init([this] { ready_ = true; }, options);
}

Sandbox::~Sandbox() {
  // Closed in the body because dir_, destroyed after it, removes the folder that holds the store's
  // file.
  app::StorageManager::close();
  app::MyLocalizations::instance().clear();
  app::Global::instance().reset();
}

std::string Sandbox::path(const std::string& name) const {
  return dir_.filePath(QString::fromStdString(name)).toStdString();
}

}  // namespace polarune::test
