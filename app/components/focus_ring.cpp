/*
 * Strokes a rounded outline for a focused widget and leaves the painter's state as it found it.
 */
#include "components/focus_ring.h"

#include <QPainter>
#include <QWidget>

namespace polarune::app {

void paintFocusRing(QPainter& p, const QWidget* widget, const QRectF& rect, double radius,
                    const QColor& colour) {
  if (!widget->hasFocus()) {
    return;
  }
  p.save();
  p.setOpacity(1);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(colour, 2));
  // The inset is half the pen's width, so the line's outer edge falls on rect.
  p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
  p.restore();
}

}  // namespace polarune::app
