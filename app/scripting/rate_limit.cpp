/*
 * Caps grants per window; a new window opens at the first call 1000 ms or more after the last one
 * opened.
 */
#include "scripting/rate_limit.h"

namespace polarune::app {

bool RateLimit::take() {
  const qint64 now = clock_.elapsed();
  if (now - windowStart_ >= 1000) {
    windowStart_ = now;
    used_ = 0;
  }
  if (used_ >= perSecond_) return false;
  ++used_;
  return true;
}

}  // namespace polarune::app
