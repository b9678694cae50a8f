/*
 * Holds the process's one set of broadcasts, built on first use.
 */
#include "control/control_signals.h"

namespace polarune::app {

ControlSignals& ControlSignals::instance() {
  static ControlSignals published;
  return published;
}

}  // namespace polarune::app
