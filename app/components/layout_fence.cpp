#include "components/layout_fence.h"

#include <QEvent>

namespace polarune::app {

LayoutFence::LayoutFence(QBoxLayout::Direction direction, QWidget* parent)
    : QWidget(parent), box_(direction) {}

QSize LayoutFence::sizeHint() const { return box_.sizeHint(); }

QSize LayoutFence::minimumSizeHint() const { return box_.minimumSize(); }

bool LayoutFence::event(QEvent* event) {
  // Posted by a child whose size hint changed, or that was shown or hidden.
  if (event->type() == QEvent::LayoutRequest) {
    place();
    return true;
  }
  return QWidget::event(event);
}

void LayoutFence::resizeEvent(QResizeEvent*) { place(); }

void LayoutFence::place() {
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
