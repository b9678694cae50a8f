#pragma once

// The advanced settings' rows "Export settings" and "Import settings": the whole setup to or
// from one JSON file chosen in a file dialog (transfer/settings_file.h). An import first shows
// what it will change (and which unknown fields of a newer version it skips) and applies only
// when the user confirms; a refused file is named with its reason.

#include "common/subscription.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace polarune::app {

class SettingsTransferRows : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsTransferRows(QWidget* parent = nullptr);

  void refresh();
  void exportTo(const QString& path);
  void importFrom(const QString& path);

 private:
  QPushButton* exportRow_;
  QPushButton* importRow_;
  QLabel* exportTitle_;
  QLabel* importTitle_;
  Subscription events_;
};

}  // namespace polarune::app
