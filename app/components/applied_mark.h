#pragma once

// A small mark that tells whether the cooler took what was last sent for one setting: a
// block (mode 0 document, 1 entertainment, 2 expert) or the automatic command (mode -1).
// The tooltip says it in words, with what the cooler holds when it differs. The mark follows
// the applied state by itself; it is blank while nothing was sent.

#include <QLabel>

#include "common/subscription.h"

namespace polarune::app {

class AppliedMark : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kAutomatic = -1;

  explicit AppliedMark(int mode, QWidget* parent = nullptr);

  // Reads the state afresh (also for a change of language).
  void refresh();
  // The state's stable name ("none", "confirmed", ...), for tests and accessibility.
  QString stateName() const { return property("appliedState").toString(); }

 private:
  int mode_;
  Subscription subscription_;
};

}  // namespace polarune::app
