#pragma once
// The running program's state for the metrics, read at one moment on the UI thread from the
// control, the link health, the applied state and the alerts. The same rules as the D-Bus
// properties decide what is known: the cooler's readings once a status frame came since the
// link came up, the CPU reading once there is one. The caller follows those two from the
// control's signals (MetricsService).
#include <optional>

#include "scripting/metrics_text.h"

namespace polarune::app {

MetricsSnapshot currentMetrics(bool statusSinceLink, std::optional<double> cpuCelsius);

}  // namespace polarune::app
