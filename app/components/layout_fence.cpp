#include "components/layout_fence.h"

#include <QEvent>

namespace polarune::app {

LayoutFence::LayoutFence(QBoxLayout::Direction direction, QWidget* parent)
    : QWidget(parent), direction_(direction), box_(direction) {}

QSize LayoutFence::sizeHint() const { return box_.sizeHint(); }

QSize LayoutFence::minimumSizeHint() const { return box_.minimumSize(); }

bool LayoutFence::event(QEvent* event) {
  // Posted by a child whose size hint changed, or that was shown or hidden.
  if (event->type() == QEvent::LayoutRequest) {
    place();
    return true;
  }
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::LayoutDirectionChange) place();
  return handled;
}

void LayoutFence::resizeEvent(QResizeEvent*) { place(); }

void LayoutFence::place() {
  // A box installed on a widget mirrors a row for right-to-left text by that widget's
  // direction; this one has no widget of its own to ask.
  QBoxLayout::Direction direction = direction_;
  if (isRightToLeft()) {
    if (direction_ == QBoxLayout::LeftToRight) {
      direction = QBoxLayout::RightToLeft;
    } else if (direction_ == QBoxLayout::RightToLeft) {
      direction = QBoxLayout::LeftToRight;
    }
  }
  if (box_.direction() != direction) box_.setDirection(direction);
  box_.invalidate();
  box_.setGeometry(rect());
  const QSize hint = box_.sizeHint();
  const QSize minimum = box_.minimumSize();
  if (hint != shownHint_ || minimum != shownMinimum_) {
    shownHint_ = hint;
    shownMinimum_ = minimum;
    updateGeometry();
  }
}

}  // namespace polarune::app
