#pragma once
// A fixed budget of calls per second, so that a client flooding the bus costs the UI thread a
// refusal per call instead of a cooler command or a database read.
#include <QElapsedTimer>

namespace polarune::app {

class RateLimit {
 public:
  explicit RateLimit(int perSecond) : perSecond_(perSecond) { clock_.start(); }
  // True when the call fits this second's budget (and counts it).
  bool take();

 private:
  int perSecond_;
  int used_ = 0;
  qint64 windowStart_ = 0;
  QElapsedTimer clock_;
};

}  // namespace polarune::app
