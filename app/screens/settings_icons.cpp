#include "screens/settings_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace polarune::app {

namespace {

// A circular arrow: an arc from `start` sweeping `span` degrees (Qt's counter-clockwise
// positive), with its head at the end.
void arrowArc(QPainter& p, const QRectF& box, qreal start, qreal span) {
  p.drawArc(box, qRound(start * 16), qRound(span * 16));
  const qreal end = qDegreesToRadians(start + span);
  const QPointF c = box.center();
  const qreal r = box.width() / 2;
  const QPointF tip(c.x() + r * std::cos(end), c.y() - r * std::sin(end));
  // The head's two strokes run back along the arc's tangent, one each side of it.
  const qreal dir = span > 0 ? 1 : -1;
  const QPointF tangent(-std::sin(end) * dir, -std::cos(end) * dir);
  const QPointF normal(std::cos(end), -std::sin(end));
  const qreal len = 3.2;
  p.drawLine(tip, tip - tangent * len + normal * len);
  p.drawLine(tip, tip - tangent * len - normal * len);
}

void draw(QPainter& p, SettingsIcon which) {
  switch (which) {
    case SettingsIcon::AutoConnect: {
      // Two chain links.
      p.translate(12, 12);
      p.rotate(-45);
      p.drawRoundedRect(QRectF(-10, -3.5, 11, 7), 3.5, 3.5);
      p.drawRoundedRect(QRectF(-1, -3.5, 11, 7), 3.5, 3.5);
      break;
    }
    case SettingsIcon::Language: {
      // A globe.
      p.drawEllipse(QRectF(3, 3, 18, 18));
      p.drawEllipse(QRectF(8, 3, 8, 18));
      p.drawLine(QPointF(3, 12), QPointF(21, 12));
      break;
    }
    case SettingsIcon::Font: {
      // A capital A over a baseline.
      QPainterPath a;
      a.moveTo(5, 19);
      a.lineTo(12, 4);
      a.lineTo(19, 19);
      p.drawPath(a);
      p.drawLine(QPointF(8, 13.5), QPointF(16, 13.5));
      break;
    }
    case SettingsIcon::Sync: {
      // Two arrows chasing each other round.
      const QRectF box(4, 4, 16, 16);
      arrowArc(p, box, 200, -150);
      arrowArc(p, box, 20, -150);
      break;
    }
    case SettingsIcon::FactoryReset: {
      // One arrow turning back, round a dot.
      arrowArc(p, QRectF(4, 4, 16, 16), -60, 280);
      p.drawPoint(QPointF(12, 12));
      break;
    }
    case SettingsIcon::SystemInfo: {
      p.drawEllipse(QRectF(3, 3, 18, 18));
      p.drawPoint(QPointF(12, 7.8));
      p.drawLine(QPointF(12, 11), QPointF(12, 17));
      break;
    }
    case SettingsIcon::Alerts: {
      // A bell.
      QPainterPath bell;
      bell.moveTo(7, 17);
      bell.lineTo(7, 11);
      bell.cubicTo(7, 7.5, 9.2, 5, 12, 5);
      bell.cubicTo(14.8, 5, 17, 7.5, 17, 11);
      bell.lineTo(17, 17);
      p.drawPath(bell);
      p.drawLine(QPointF(5, 17), QPointF(19, 17));
      p.drawLine(QPointF(10.5, 20), QPointF(13.5, 20));
      p.drawLine(QPointF(12, 3), QPointF(12, 5));
      break;
    }
    case SettingsIcon::Scripting: {
      // A terminal with its prompt.
      p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
      QPainterPath prompt;
      prompt.moveTo(7, 9.5);
      prompt.lineTo(10, 12);
      prompt.lineTo(7, 14.5);
      p.drawPath(prompt);
      p.drawLine(QPointF(12, 15), QPointF(17, 15));
      break;
    }
    case SettingsIcon::Rules: {
      // Two arrows the other way round: the mode switched by itself.
      p.drawLine(QPointF(4, 8), QPointF(19, 8));
      p.drawLine(QPointF(15, 4), QPointF(19, 8));
      p.drawLine(QPointF(15, 12), QPointF(19, 8));
      p.drawLine(QPointF(5, 16), QPointF(20, 16));
      p.drawLine(QPointF(9, 12), QPointF(5, 16));
      p.drawLine(QPointF(9, 20), QPointF(5, 16));
      break;
    }
    case SettingsIcon::Version: {
      // A chip with its pins.
      p.drawRoundedRect(QRectF(7, 7, 10, 10), 1.5, 1.5);
      for (qreal at : {9.5, 12.0, 14.5}) {
        p.drawLine(QPointF(at, 3.5), QPointF(at, 7));
        p.drawLine(QPointF(at, 17), QPointF(at, 20.5));
        p.drawLine(QPointF(3.5, at), QPointF(7, at));
        p.drawLine(QPointF(17, at), QPointF(20.5, at));
      }
      break;
    }
    case SettingsIcon::Chevron: {
      QPainterPath c;
      c.moveTo(9.5, 6);
      c.lineTo(15.5, 12);
      c.lineTo(9.5, 18);
      p.drawPath(c);
      break;
    }
  }
}

}  // namespace

QPixmap settingsIcon(SettingsIcon which, int size, const QColor& ink) {
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 24.0, size / 24.0);
  p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  draw(p, which);
  return pixmap;
}

}  // namespace polarune::app
