#pragma once
// A label of one line of plain text whose text changes often (the link's health, at every
// loop tick). A QLabel works out its size hints by laying its text out three times (at no
// width, at 2000 px and at any width), each time its text changes; for one unwrapped line
// the three give the same size. This label lays the text out once, for the same size. Any
// other case (no text, wrapped or rich text, a pixmap, an indent or a frame) is left to
// QLabel.
#include <QLabel>
#include <QSize>
#include <QString>

namespace polarune::app {

class OneLineLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  bool oneLine() const;
  QSize lineSize() const;

  mutable QString hintText_;
  mutable QFont hintFont_;
  mutable QSize hint_;
};

}  // namespace polarune::app
