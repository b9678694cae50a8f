#include "control/control_signals.h"

namespace polarune::app {

ControlSignals& ControlSignals::instance() {
  static ControlSignals signals;
  return signals;
}

}  // namespace polarune::app
