// One value of the status bar: a label and a value, drawn in whatever width the bar gives
// it. When both do not fit, the label is shortened with an ellipsis and the value kept;
// only when the value alone is too wide is it cut too. text() keeps the whole line.
#pragma once

#include <QLabel>

namespace polarune::app {

class StatusCell : public QLabel {
 public:
  explicit StatusCell(QWidget* parent = nullptr);

  void setParts(const QString& label, const QString& value);
  // What is drawn at the cell's present width.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  QString value_;
};

}  // namespace polarune::app
