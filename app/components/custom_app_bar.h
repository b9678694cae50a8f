#pragma once

// A header band of a fixed preferred size that shows its content unchanged.

#include <QWidget>

namespace polarune::app {

class CustomAppBar : public QWidget {
  Q_OBJECT

 public:
  CustomAppBar(QSize preferredSize, QWidget* content, QWidget* parent = nullptr);

  QSize sizeHint() const override { return preferredSize_; }
  QWidget* content() const { return content_; }

 private:
  QSize preferredSize_;
  QWidget* content_;
};

}  // namespace polarune::app
