#include "components/segmented_line.h"

#include "components/widget_texts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace polarune::app {

namespace {
// As a QLabel draws one line of plain text.
constexpr int kLineFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight;
// How many measured pieces are kept.
constexpr qsizetype kAdvancesKept = 64;
// As a QLabel measures it for its size hints.
constexpr int kMeasureFlags = Qt::AlignLeft | Qt::TextExpandTabs;
// Glyphs may reach a little beyond their advance (antialiasing, overhangs): a changed
// segment is repainted with this much of its neighbours, which are drawn again there unless
// their edge on that side is a space.
constexpr int kBleed = 2;
}  // namespace

SegmentedLine::SegmentedLine(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

qreal SegmentedLine::left(qsizetype index) const {
  qreal x = contentsRect().left();
  for (qsizetype i = 0; i < index; ++i) x += widths_[i];
  return x;
}

qreal SegmentedLine::advance(const QString& text) const {
  auto found = advances_.find(text);
  if (found != advances_.end()) return *found;
  // The pieces that change take a few values over and over (the age of the last frame is
  // mostly under two seconds): measured once each, kept while they are few.
  if (advances_.size() >= kAdvancesKept) advances_.clear();
  return *advances_.insert(text, QFontMetricsF(font()).horizontalAdvance(text));
}

void SegmentedLine::measure(qsizetype from) {
  widths_.resize(segments_.size());
  for (qsizetype i = from; i < segments_.size(); ++i) {
    widths_[i] = advance(segments_[i]);
  }
}

void SegmentedLine::setSegments(const QStringList& segments) {
  if (segments == segments_) return;
  // The first segment that differs; the ones before it stay where they are.
  qsizetype first = 0;
  while (first < segments.size() && first < segments_.size() &&
         segments[first] == segments_[first]) {
    ++first;
  }
  // The last one that differs, when the count is the same: the ones after it keep their
  // place as long as the changed ones keep their width.
  const bool sameCount = segments.size() == segments_.size();
  qsizetype last = segments.size() - 1;
  if (sameCount) {
    while (last > first && segments[last] == segments_[last]) --last;
  }
  const qreal oldLeft = left(first);
  const qreal oldEnd = total();
  const qreal oldChangedEnd = sameCount ? left(last + 1) : oldEnd;
  segments_ = segments;
  measure(first);
  const qreal newEnd = total();
  const qreal newChangedEnd = sameCount ? left(last + 1) : newEnd;

  // Everything after the changed segments moves when their width changed.
  const bool shifted = !sameCount || newChangedEnd != oldChangedEnd;
  const qreal right = shifted ? std::max(oldEnd, newEnd) : newChangedEnd;
  const int x0 = static_cast<int>(std::floor(oldLeft)) - kBleed;
  const int x1 = static_cast<int>(std::ceil(right)) + kBleed;
  update(QRect(x0, 0, x1 - x0, height()));
  if (std::ceil(newEnd) != std::ceil(oldEnd)) {
    hint_ = QSize();
    updateGeometry();
  }
  setAccessibleNameIfNew(this, text());
}

QSize SegmentedLine::sizeHint() const {
  if (!hint_.isValid()) {
    // As a QLabel sizes one line of plain text.
    ensurePolished();
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    const QString whole = text();
    const QRect box =
        whole.isEmpty() ? QRect() : metrics.boundingRect(0, 0, 2000, 2000, kMeasureFlags, whole);
    hint_ = QSize(box.width() + margins.left() + margins.right(),
                  (whole.isEmpty() ? 0 : box.height()) + margins.top() + margins.bottom());
  }
  return hint_;
}

void SegmentedLine::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    advances_.clear();
    measure(0);
    hint_ = QSize();
    updateGeometry();
    update();
  }
  QWidget::changeEvent(event);
}

void SegmentedLine::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  const QRect contents = contentsRect();
  const QRect exact = event->rect();
  const QRect dirty = exact.adjusted(-kBleed, 0, kBleed, 0);
  qreal x = contents.left();
  for (qsizetype i = 0; i < segments_.size(); ++i) {
    const qreal width = widths_[i];
    const QRectF box(x, contents.top(), width, contents.height());
    x += width;
    if (!box.intersects(dirty)) continue;
    // A neighbour reached only by the pixels kept around a changed piece has nothing to draw
    // there when its edge on that side is a space, as the pieces of the link health have.
    const QString& piece = segments_[i];
    const bool rightEdgeOnly = box.right() - kBleed - 1 < exact.left();
    const bool leftEdgeOnly = box.left() + kBleed > exact.right();
    if (!piece.isEmpty() &&
        ((rightEdgeOnly && piece.back().isSpace()) || (leftEdgeOnly && piece.front().isSpace()))) {
      continue;
    }
    painter.drawText(box, kLineFlags | Qt::TextDontClip, piece);
  }
}

}  // namespace polarune::app
