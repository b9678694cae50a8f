#pragma once

// The advanced settings' row "Appearance": follow the desktop (the default), light or dark.
// Stored outside "KConfig" (appearance/appearance_setting.h); a choice repaints the window at
// once (components/scheme_follower.h).

#include "common/subscription.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace polarune::app {

class AppearanceRow : public QWidget {
  Q_OBJECT

 public:
  explicit AppearanceRow(QWidget* parent = nullptr);

  void refresh();

 private:
  void choose(int index);

  QComboBox* choice_;
  QLabel* title_;
  Subscription events_;
};

}  // namespace polarune::app
