#pragma once

// The connected device's hardware model and firmware version, as they were when the page
// was opened.

#include <QWidget>

#include <string>

namespace polarune::app {

// The model name (a translation key) for a device generation; "" when unknown.
std::string hardwareModelName(int version);

class SystemInfoPage : public QWidget {
  Q_OBJECT

 public:
  explicit SystemInfoPage(QWidget* parent = nullptr);
};

}  // namespace polarune::app
