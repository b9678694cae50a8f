/*
 * Decides dark or light from the first source that gives an answer, in a fixed order.
 */
#include "appearance/scheme_choice.h"

namespace polarune::app {

bool darkChosen(Appearance appearance, std::optional<DesktopPreference> desktop,
                int platformWindowLightness) {
  switch (appearance) {
    case Appearance::Light:
      return false;
    case Appearance::Dark:
      return true;
    case Appearance::System:
      break;
  }
  if (desktop) return *desktop == DesktopPreference::Dark;
  // 127 gives dark, 128 light.
  return platformWindowLightness < 128;
}

}  // namespace polarune::app
