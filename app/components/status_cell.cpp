#include "components/status_cell.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace polarune::app {

StatusCell::StatusCell(QWidget* parent) : QLabel(parent) {}

void StatusCell::setParts(const QString& label, const QString& value) {
  label_ = label;
  value_ = value;
  setText(label + " " + value);
}

QSize StatusCell::sizeHint() const {
  if (lineHeight_ < 0) lineHeight_ = QLabel::sizeHint().height();
  return {minimumWidth(), lineHeight_};
}

QSize StatusCell::minimumSizeHint() const { return sizeHint(); }

void StatusCell::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    lineHeight_ = -1;
  }
  QLabel::changeEvent(event);
}

QString StatusCell::shownText() const {
  const QFontMetrics fm = fontMetrics();
  // A character's width stays clear at the end, so a full cell does not run into the next.
  const int room = contentsRect().width() - fm.averageCharWidth();
  const QString whole = text();
  if (fm.horizontalAdvance(whole) <= room) return whole;
  const QString tail = " " + value_;
  const int labelRoom = room - fm.horizontalAdvance(tail);
  // An ellipsis alone says nothing: then the value goes first and is cut itself.
  if (labelRoom > fm.horizontalAdvance(QStringLiteral("…")) * 2) {
    // "Pump …" reads as two words: the ellipsis goes right after the letters it shortens.
    QString label = fm.elidedText(label_, Qt::ElideRight, labelRoom);
    label.replace(QStringLiteral(" …"), QStringLiteral("…"));
    return label + tail;
  }
  return fm.elidedText(value_, Qt::ElideRight, room);
}

void StatusCell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  style()->drawItemText(&p, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                        palette(), isEnabled(), shownText(), foregroundRole());
}

}  // namespace polarune::app
