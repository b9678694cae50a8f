/*
 * Keeps the one shared state object and passes its settings to the native store and the curve
 * tables.
 */
#include "common/global.h"

#include "common/const.h"
#include "common/native_method.h"

namespace polarune::app {

Global& Global::instance() {
  static Global* global = new Global();  // lives until the process ends
  return *global;
}

bool Global::isMacOS() const { return platform.find("macOS") != std::string::npos; }

void Global::saveConfig(std::function<void(bool)> done) {
  NativeMethod::instance().setString("KConfig", config.toJsonText(), std::move(done));
}

void Global::replaceConfigFromDownload(Config downloaded, std::function<void(bool)> done) {
  config = std::move(downloaded);
  Const::applyCustomRows(config);
  saveConfig(std::move(done));
}

void Global::reset() {
  *this = Global();
  // The tables live outside this object and would otherwise still hold the old settings' curve
  // lists.
  Const::resetCustomRows();
}

}  // namespace polarune::app
