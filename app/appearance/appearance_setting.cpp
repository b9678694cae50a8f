/*
 * Keeps the appearance choice as a word in the shared preferences; a missing store, a missing
 * entry and an unknown word all read back as System.
 */
#include "appearance/appearance_setting.h"

#include "common/storage_manager.h"

namespace polarune::app {

Appearance appearanceSetting() {
  auto* store = StorageManager::sharedPreferences();
  const auto stored = store ? store->getString(kAppearanceKey) : std::nullopt;
  return stored ? appearanceFromName(*stored).value_or(Appearance::System) : Appearance::System;
}

void setAppearanceSetting(Appearance appearance) {
  // With no store the choice is dropped without a message.
  if (auto* store = StorageManager::sharedPreferences()) {
    store->setString(kAppearanceKey, appearanceName(appearance));
  }
}

std::string appearanceName(Appearance appearance) {
  switch (appearance) {
    case Appearance::Light:
      return "light";
    case Appearance::Dark:
      return "dark";
    case Appearance::System:
      break;
  }
  // Also reached by a value outside the enum, so appearanceFromName() can read back whatever is
  // written.
  return "system";
}

std::optional<Appearance> appearanceFromName(const std::string& name) {
  if (name == "system") return Appearance::System;
  if (name == "light") return Appearance::Light;
  if (name == "dark") return Appearance::Dark;
  return std::nullopt;
}

}  // namespace polarune::app
