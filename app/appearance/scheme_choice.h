#pragma once
// Whether the window is drawn dark: the user's choice first; when it follows the desktop, the
// desktop portal's colour-scheme preference; with no portal answer, how light the platform's
// window colour is. The desktop's "no preference" keeps the light look.
#include <optional>

#include "appearance/appearance_setting.h"

namespace polarune::app {

// The portal's org.freedesktop.appearance color-scheme values.
enum class DesktopPreference { None = 0, Dark = 1, Light = 2 };

// `platformWindowLightness` is QColor::lightness() (0..255) of the platform palette's window.
bool darkChosen(Appearance appearance, std::optional<DesktopPreference> desktop,
                int platformWindowLightness);

}  // namespace polarune::app
