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

  // One line's height, whatever the text. A cell takes the share of the width the bar gives
  // it (its horizontal size policy is Ignored), so the width of its text would be laid out
  // three times at every new value (as a QLabel does) for nothing.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  mutable int lineHeight_ = -1;  // -1 until asked, and after a change of font or style
  QString label_;
  QString value_;
};

}  // namespace polarune::app
