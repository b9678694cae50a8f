#pragma once

// Enter and Return press the focused button, as Space does. Qt gives buttons outside a
// dialog Space only; a keyboard user expects both. Check boxes and radio buttons keep Space
// alone, and a dialog's buttons keep Qt's own default-button handling.

namespace polarune::app {

// Once per process; later calls do nothing.
void installButtonKeys();

}  // namespace polarune::app
