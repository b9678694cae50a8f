#pragma once

// Uploads the settings to the account server or downloads them from it. Opened over the
// advanced settings and closed with its back button.

#include <QWidget>

namespace polarune::app {

class SyncConfigPage : public QWidget {
  Q_OBJECT

 public:
  explicit SyncConfigPage(QWidget* parent = nullptr);

 private:
  void upload();
  void download();
};

// The floating return button of a sub-page, in its top left corner; it pops the page.
QWidget* addSubPageBackButton(QWidget* page);

}  // namespace polarune::app
