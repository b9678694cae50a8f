/*
 * Reads and writes one on/off flag in the preference store; a store that is not open, an absent
 * key or an unfamiliar text all read as off.
 */
#include "scripting/scripting_settings.h"

#include "common/storage_manager.h"

namespace polarune::app {

namespace {
constexpr const char* kAllowKey = "scripting/allowControl";
}

bool scriptControlAllowed() {
  auto* store = StorageManager::sharedPreferences();
  const auto v = store ? store->getString(kAllowKey) : std::nullopt;
  return v && (*v == "1" || *v == "true");
}

void setScriptControlAllowed(bool on) {
  if (auto* store = StorageManager::sharedPreferences())
    store->setString(kAllowKey, on ? "1" : "0");
}

}  // namespace polarune::app
