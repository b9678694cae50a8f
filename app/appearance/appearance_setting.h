#pragma once
// Which colour scheme the window takes: the desktop's (the default), or always light or always
// dark. Kept in the preference store under "appearance/mode" ("system", "light", "dark"),
// outside the synced settings record.
#include <optional>
#include <string>

namespace polarune::app {

enum class Appearance { System, Light, Dark };

inline constexpr const char* kAppearanceKey = "appearance/mode";

// The stored choice; System when nothing (or nothing readable) is stored.
Appearance appearanceSetting();
void setAppearanceSetting(Appearance appearance);

// "system", "light", "dark" and back; nullopt for any other text.
std::string appearanceName(Appearance appearance);
std::optional<Appearance> appearanceFromName(const std::string& name);

}  // namespace polarune::app
