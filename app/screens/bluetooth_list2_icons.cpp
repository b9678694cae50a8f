/*
 * Paints two small pictures with QPainter on a transparent square pixmap, with coordinates given
 * as fractions of the requested size so that the shapes scale with it.
 */
#include "screens/bluetooth_list2_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace polarune::app {

namespace {

QPixmap canvas(int size) {
  // A size of 24 on a screen with ratio 2 gives a 48 x 48 pixmap that is still painted in 24
  // units, so lines stay sharp. Without an application object the ratio falls back to 1.
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QPixmap bluetoothIcon(int size, const QColor& color) {
  QPixmap pixmap = canvas(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  QPen pen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  // The rune: a vertical stroke with two arrow heads to the right and the crossing strokes.
  const QPointF top(s * 0.5, s * 0.14), bottom(s * 0.5, s * 0.86);
  const QPointF upperTip(s * 0.70, s * 0.32), lowerTip(s * 0.70, s * 0.68);
  const QPointF upperLeft(s * 0.30, s * 0.32), lowerLeft(s * 0.30, s * 0.68);
  QPainterPath path;
  path.moveTo(upperLeft);
  path.lineTo(lowerTip);
  path.lineTo(bottom);
  path.lineTo(top);
  path.lineTo(upperTip);
  path.lineTo(lowerLeft);
  p.drawPath(path);
  return pixmap;
}

QIcon refreshIcon(int size, const QColor& color) {
  QPixmap pixmap = canvas(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  p.setPen(QPen(color, s * 0.11, Qt::SolidLine, Qt::RoundCap));
  const QRectF circle(s * 0.2, s * 0.2, s * 0.6, s * 0.6);
  // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: the arc
  // starts at 60 degrees and sweeps 290 to 350, leaving a 70 degree gap.
  p.drawArc(circle, 60 * 16, 290 * 16);
  // The arrow head at the arc's open end.
  QPainterPath head;
  head.moveTo(s * 0.62, s * 0.08);
  head.lineTo(s * 0.84, s * 0.26);
  head.lineTo(s * 0.56, s * 0.34);
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(head);
  return QIcon(pixmap);
}

}  // namespace polarune::app
