/*
 * Gives a label its size hints from a single text layout, kept until the text or font differs.
 * Both hints first ask whether the content is simple enough for that, and fall back to QLabel if
 * not.
 */
#include "components/one_line_label.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTextDocument>

namespace polarune::app {

bool OneLineLabel::oneLine() const {
  const QString t = text();
  const bool plain =
      textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(t));
  // The default indent is negative, which QLabel takes as none only while there is no frame, so
  // both are tested. An ampersand may mark a shortcut key.
  return plain && !t.isEmpty() && !wordWrap() && pixmap().isNull() && indent() <= 0 &&
         frameWidth() == 0 && !t.contains(QLatin1Char('\n')) && !t.contains(QLatin1Char('&'));
}

QSize OneLineLabel::lineSize() const {
  // As QLabel does for plain text: laid out in 2000 px less the margins, alignment without
  // its centring (only the size is wanted), tabs expanded.
  ensurePolished();
  const QFontMetrics fm = fontMetrics();
  const QMargins contents = contentsMargins();
  // With a margin of 3 and no contents margins, this is 6: the text gets 1994 px, and a 100 px box
  // gives a width of 106.
  const int extra = 2 * margin();
  const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  const int flags =
      (QStyle::visualAlignment(direction, alignment()) & ~(Qt::AlignVCenter | Qt::AlignHCenter)) |
      Qt::TextExpandTabs;
  const int width = 2000 - extra - contents.left() - contents.right();
  const QRect box = fm.boundingRect(0, 0, width, 2000, flags, text());
  return QSize(box.width() + extra + contents.left() + contents.right(),
               box.height() + extra + contents.top() + contents.bottom())
      .expandedTo(minimumSize());
}

QSize OneLineLabel::sizeHint() const {
  if (!oneLine()) return QLabel::sizeHint();
  if (!hint_.isValid() || hintText_ != text() || hintFont_ != font()) {
    hint_ = lineSize();
    // Stored after measuring, because polishing in lineSize may change the font.
    hintText_ = text();
    hintFont_ = font();
  }
  return hint_;
}

QSize OneLineLabel::minimumSizeHint() const {
  return oneLine() ? sizeHint() : QLabel::minimumSizeHint();
}

}  // namespace polarune::app
