/*
 * Paints a chart description and animates the change to a new one by blending the old and new by a
 * progress value from 0 to 1. setDescription() and showLive() replace the target and ask for a
 * repaint; paintEvent() then works out the blended description and its layout once and hands both
 * to the paint steps. These draw from back to front, so their order decides what covers what.
 * Nothing is drawn before a first description is set. Mouse moves just store the pointer position,
 * which the tooltip reads in the next paint.
 */
#include "components/line_chart.h"
#include "components/palette_roles.h"

#include <cmath>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace polarune::app {
using namespace chart;

namespace {

// Blends the two nearest of evenly spaced colours at fraction f. With three colours and f = 0.75,
// pos is 1.5, so the result lies halfway between the second and the third.
QColor colorAt(const QVector<QColor>& colors, double f) {
  if (colors.isEmpty()) {
    return palette::kText;
  }
  if (colors.size() == 1) {
    return colors.front();
  }
  const double pos = std::clamp(f, 0.0, 1.0) * static_cast<double>(colors.size() - 1);
  // Capped at the second to last index so that f = 1 still has a right-hand neighbour; t is then 1
  // and the last colour comes out whole.
  const qsizetype i = std::min<qsizetype>(static_cast<qsizetype>(pos), colors.size() - 2);
  const double t = pos - static_cast<double>(i);
  const QColor& a = colors[i];
  const QColor& b = colors[i + 1];
  return QColor::fromRgbF(
      a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
      a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// A left-to-right gradient over the series' horizontal extent.
QBrush horizontalBrush(const QVector<QColor>& colors, double left, double right,
                       double opacity = 1) {
  // A gradient needs two colours and some width to spread over; otherwise one flat colour is used,
  // the text colour if none is given.
  if (colors.size() < 2 || right <= left) {
    QColor c = colors.isEmpty() ? palette::kText : colors.front();
    c.setAlphaF(c.alphaF() * opacity);
    return c;
  }
  QLinearGradient g(left, 0, right, 0);
  for (qsizetype i = 0; i < colors.size(); ++i) {
    QColor c = colors[i];
    // Opacity multiplies the colour's own alpha, so a translucent colour becomes fainter still.
    c.setAlphaF(c.alphaF() * opacity);
    g.setColorAt(static_cast<double>(i) / static_cast<double>(colors.size() - 1), c);
  }
  return g;
}

// WenQuanYi Micro Hei, the usual CJK font here, has a blank "℃": digits and signs come from
// DejaVu Sans, the Chinese words from the widget's own font.
constexpr int kLabelPixels = 12;
constexpr double kLabelGap = 6;  // between an axis label and the plot

QFont chartFont(const QFont& base, int pixelSize, bool bold) {
  QFont f = base;
  QStringList families = base.families();
  // An empty list takes the font's single family, so the widget's own face stays behind DejaVu
  // Sans as a fallback.
  if (families.isEmpty()) {
    families << base.family();
  }
  families.prepend("DejaVu Sans");
  f.setFamilies(families);
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

}  // namespace

LineChart::LineChart(QWidget* parent) : QWidget(parent) {
  setObjectName("lineChart");
  // Without tracking, move events arrive only while a button is held, and hovering would bring up
  // no tooltip.
  setMouseTracking(true);
  setMinimumHeight(300);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  animation_.setDuration(kAnimationMs);
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  animation_.setEasingCurve(QEasingCurve::Linear);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    progress_ = v.toDouble();
    update();
  });
}

void LineChart::setDescription(Description d) {
  if (hasTarget_ && d.animate) {
    // Taken before target_ and progress_ change, because shown() reads both: a description that
    // arrives in mid-animation then starts from what is on screen instead of jumping.
    from_ = shown();
    progress_ = 0;
    target_ = std::move(d);
    // start() does nothing on a running animation, so it is stopped first to run again from 0.
    animation_.stop();
    animation_.start();
  } else {
    animation_.stop();
    target_ = std::move(d);
    hasTarget_ = true;
    // Marks the description as fully shown, which showLive() requires for its strip repaint.
    progress_ = 1;
  }
  lastUpdate_ = rect();
  update();
  emit described();
}

void LineChart::showLive(Description d, double changedFrom) {
  // Repainting a strip works only if the older points stay where they are, so the x and y ranges
  // must match and no animation may be under way. Otherwise the whole chart is replaced without
  // animation.
  const bool sameAxes = hasTarget_ && progress_ >= 1 && d.x.min == target_.x.min &&
                        d.x.max == target_.x.max && d.y.min == target_.y.min &&
                        d.y.max == target_.y.max;
  if (!sameAxes) {
    d.animate = false;
    setDescription(std::move(d));
    return;
  }
  target_ = std::move(d);
  const Layout l = fittedLayout(target_);
  // From the point before the change (its curve segment moves too) to the right edge.
  const int left = std::max(0, static_cast<int>(std::floor(l.map({changedFrom, 0}).x())) - 12);
  lastUpdate_ = QRect(left, 0, width() - left, height());
  update(lastUpdate_);
  emit described();
}

Description LineChart::shown() const { return interpolate(from_, target_, progress_); }

Layout LineChart::currentLayout() const { return fittedLayout(shown()); }

// Lays the description out once, measures how far the widest labels would pass the widget's edges,
// and lays it out again with wider bands if one does.
Layout LineChart::fittedLayout(const Description& d) const {
  const QFontMetricsF fm(chartFont(font(), kLabelPixels, false));
  const auto widest = [&](const LabelFn& label, const Axis& axis) {
    double w = 0;
    if (!label) {
      return w;
    }
    for (double i : labelPlaces(axis)) {
      // A label may have several lines; its width is that of the longest.
      for (const QString& line : label(i).split('\n')) {
        w = std::max(w, fm.horizontalAdvance(line));
      }
    }
    return w;
  };
  // Labels may use the chart's margins; only a label that would run past the widget's edge
  // widens its band, so texts that fit keep the look the chart was designed with.
  Layout l = layoutFor(d, rect());
  // Positive when the label would end outside the widget: a plot ending at 780, the gap of 6 and a
  // 60 px label in an 840 px widget give 6.
  const double pastRight =
      l.plot.right() + kLabelGap + widest(d.rightLabel, d.y2.value_or(d.y)) - width();
  const double pastLeft = widest(d.leftLabel, d.y) + kLabelGap - l.plot.left();
  if (pastRight <= 0 && pastLeft <= 0) {
    return l;
  }
  Description fitted = d;
  // An overflow of 6 px widens the band by 7, a spare pixel included; a side with 2 px left over
  // keeps its band.
  fitted.rightBand += std::max(0.0, std::ceil(pastRight) + 1);
  fitted.leftBand += std::max(0.0, std::ceil(pastLeft) + 1);
  return layoutFor(fitted, rect());
}

QVector<TooltipLine> LineChart::hoverLines() const {
  if (!pointer_ || !hasTarget_) {
    return {};
  }
  // Reads the target and not the blend, so the lines hold the final values even while the points
  // still move.
  return hoverReadout(target_, fittedLayout(target_), *pointer_);
}

void LineChart::mouseMoveEvent(QMouseEvent* event) {
  pointer_ = event->position();
  update();
}

void LineChart::leaveEvent(QEvent*) {
  pointer_.reset();
  update();
}

void LineChart::paintEvent(QPaintEvent* event) {
  if (!hasTarget_) {
    return;
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Description d = shown();
  const Layout l = fittedLayout(d);
  // A widget smaller than its bands leaves no plot to draw in.
  if (l.plot.width() <= 0 || l.plot.height() <= 0) {
    return;
  }
  paintGrid(p, l, d);
  paintLabels(p, l, d);
  p.save();
  // Points outside the axis ranges (a difference above the ambient temperature) are cut off;
  // a margin keeps the dots on the edges whole.
  p.setClipRect(l.plot.adjusted(-6, -6, 6, 6));
  const QRectF dirty = event->rect();
  paintSpans(p, l, d);
  for (const Series& s : d.series) {
    paintSeries(p, l, s, dirty);
  }
  paintMarkers(p, l, d);
  p.restore();
  if (d.legend) {
    paintLegend(p, l, d);
  }
  paintTooltip(p, l, d);
}

void LineChart::paintGrid(QPainter& p, const Layout& l, const Description& d) {
  p.setPen(QPen(palette::kChartGrid, 1));
  // Explicit label values serve as grid places too. Otherwise lines go from min to max by
  // gridStep, and a step of 0 or less gives none instead of an endless loop. The 1e-9 keeps the
  // last line when sums drift past max: 0.1 added three times is slightly more than 0.3.
  const auto places = [](const Axis& a) {
    if (!a.labelValues.isEmpty()) {
      return a.labelValues;
    }
    QVector<double> v;
    for (double x = a.min; x <= a.max + 1e-9 && a.gridStep > 0; x += a.gridStep) {
      v.push_back(x);
    }
    return v;
  };
  for (double x : places(d.x)) {
    const double px = l.map({x, d.y.min}).x();
    p.drawLine(QPointF(px, l.plot.top()), QPointF(px, l.plot.bottom()));
  }
  for (double y : places(d.y)) {
    const double py = l.mapY(y);
    p.drawLine(QPointF(l.plot.left(), py), QPointF(l.plot.right(), py));
  }
}

void LineChart::paintLabels(QPainter& p, const Layout& l, const Description& d) {
  p.setPen(palette().color(QPalette::WindowText));
  const QFont f = chartFont(font(), kLabelPixels, false);
  p.setFont(f);
  const QFontMetricsF fm(f);
  // Texts may run past their narrow bands into the chart's margins rather than be cut; a
  // label near the top or bottom edge is moved inside the widget.
  const auto box = [&](const QString& text, double anchorX, double centreY, Qt::Alignment a) {
    const QStringList lines = text.split('\n');
    double w = 0;
    for (const QString& line : lines) {
      w = std::max(w, fm.horizontalAdvance(line));
    }
    const double h = fm.height() * static_cast<double>(lines.size());
    // anchorX is the middle of the text by default, its right end with AlignRight and its left end
    // with AlignLeft.
    double left = anchorX - w / 2;
    if (a & Qt::AlignRight) {
      left = anchorX - w;
    } else if (a & Qt::AlignLeft) {
      left = anchorX;
    }
    // The inner max keeps the upper bound from going below 0 in a widget lower than the text,
    // which std::clamp does not allow.
    const double top = std::clamp(centreY - h / 2, 0.0, std::max(0.0, height() - h));
    p.drawText(QRectF(left, top, w + 1, h), a | Qt::AlignVCenter, text);
  };
  if (d.bottomLabel) {
    for (double i : labelPlaces(d.x)) {
      const QString text = d.bottomLabel(i);
      if (!text.isEmpty()) {
        box(text, l.map({i, d.y.min}).x(), l.plot.bottom() + d.bottomGap + fm.height() / 2,
            Qt::AlignHCenter);
      }
    }
  }
  for (double i : labelPlaces(d.y)) {
    const QString left = d.leftLabel ? d.leftLabel(i) : QString();
    if (!left.isEmpty()) {
      box(left, l.plot.left() - kLabelGap, l.mapY(i), Qt::AlignRight);
    }
  }
  // Right labels follow the second y axis if there is one; otherwise they share the places and the
  // mapping of the first.
  for (double i : labelPlaces(d.y2.value_or(d.y))) {
    const QString right = d.rightLabel ? d.rightLabel(i) : QString();
    if (!right.isEmpty()) {
      box(right, l.plot.right() + kLabelGap, l.mapY(i, d.y2 ? 1 : 0), Qt::AlignLeft);
    }
  }
  p.setFont(font());
}

void LineChart::paintSeries(QPainter& p, const Layout& l, const Series& s, const QRectF& dirty) {
  if (s.points.isEmpty()) {
    return;
  }
  QVector<QPointF> px;
  px.reserve(s.points.size());
  for (const QPointF& v : s.points) {
    px.push_back(l.map(v, s.axis));
  }
  // A lone point with a pointSize is drawn as a circle of that diameter, and the line, area and
  // dots are skipped.
  if (s.pointSize > 0 && s.points.size() == 1) {
    p.setPen(Qt::NoPen);
    p.setBrush(s.colors.isEmpty() ? palette::kText : s.colors.front());
    p.drawEllipse(px.front(), s.pointSize / 2, s.pointSize / 2);
    return;
  }
  // Taken from the whole series, not from a run, so the colours stay in place when gaps split the
  // line or only a strip is repainted.
  const double left = px.front().x();
  const double right = px.back().x();
  // Only the points in the strip being repainted, with two neighbours either side for the
  // curve's tangents; gaps (NaN) split the line into runs.
  qsizetype first = 0;
  qsizetype last = px.size() - 1;
  // Relies on points in rising x order. Testing the next point keeps the one just before the
  // strip, where the segment entering it begins.
  while (first < last && px[first + 1].x() < dirty.left() - 12) {
    ++first;
  }
  while (last > first && px[last - 1].x() > dirty.right() + 12) {
    --last;
  }
  first = std::max<qsizetype>(0, first - 2);
  last = std::min<qsizetype>(px.size() - 1, last + 2);
  QVector<QPointF> run;
  QVector<QPointF> lowerRun;
  // Draws the run gathered so far and empties it. It is called at each gap and once after the last
  // point, or the final run would be lost.
  const auto flush = [&] {
    if (run.isEmpty()) {
      return;
    }
    const QPainterPath curve = s.curved ? smoothPath(run) : straightPath(run);
    if (s.area != AreaFill::None && run.size() > 1) {
      QPainterPath area = curve;
      // The curve goes left to right, so the lower edge is followed backwards to close the outline
      // around the band.
      if (s.area == AreaFill::Band) {
        for (qsizetype i = lowerRun.size() - 1; i >= 0; --i) {
          area.lineTo(lowerRun[i]);
        }
      } else {
        const double edge = s.area == AreaFill::Below ? l.plot.bottom() : l.mapY(s.areaLineY);
        area.lineTo(run.back().x(), edge);
        area.lineTo(run.front().x(), edge);
      }
      area.closeSubpath();
      p.fillPath(area, horizontalBrush(s.areaColors, left, right, s.areaOpacity));
    }
    if (s.width > 0 && run.size() == 1 && !s.dots) {
      // A point with no neighbour (the first of a range's long points, or one between two
      // gaps) has no segment to draw: it is shown as a dot of the line's colour.
      p.setPen(Qt::NoPen);
      p.setBrush(colorAt(s.colors, right > left ? (run.front().x() - left) / (right - left) : 0));
      // The dot's radius is 2.5 px for a 1 px line and 4.5 px for a 3 px line.
      const double r = std::max(2.5, s.width * 1.5);
      p.drawEllipse(run.front(), r, r);
    } else if (s.width > 0) {
      QPen pen(horizontalBrush(s.colors, left, right), s.width);
      pen.setStyle(s.penStyle);
      pen.setCapStyle(s.roundCap ? Qt::RoundCap : Qt::SquareCap);
      pen.setJoinStyle(Qt::RoundJoin);
      p.strokePath(curve, pen);
    }
    run.clear();
    lowerRun.clear();
  };
  // The lower edge is read by the same index as the points, so both lists must have the same
  // length.
  const bool band = s.area == AreaFill::Band && s.lower.size() == s.points.size();
  for (qsizetype i = first; i <= last; ++i) {
    // For a band, a gap in either edge ends the run, which keeps run and lowerRun equally long.
    if (std::isnan(s.points[i].y()) || (band && std::isnan(s.lower[i].y()))) {
      flush();
      continue;
    }
    run.push_back(px[i]);
    if (band) {
      lowerRun.push_back(l.map(s.lower[i], s.axis));
    }
  }
  flush();
  if (s.dots) {
    p.setPen(QPen(palette::kOnChartTooltip, 1));
    // Drawn after the runs, so that the line does not cover the dots.
    for (qsizetype i = first; i <= last; ++i) {
      if (std::isnan(s.points[i].y())) {
        continue;
      }
      const QPointF& pt = px[i];
      p.setBrush(colorAt(s.colors, right > left ? (pt.x() - left) / (right - left) : 0));
      p.drawEllipse(pt, 4, 4);
    }
  }
}

void LineChart::paintSpans(QPainter& p, const Layout& l, const Description& d) {
  for (const Span& s : d.spans) {
    // Cut to the plot here because the painter's clip reaches 6 px beyond it. A span wholly
    // outside ends up with to <= from and is skipped.
    const double from = std::max(l.map({s.from, d.y.min}).x(), l.plot.left());
    const double to = std::min(l.map({s.to, d.y.min}).x(), l.plot.right());
    if (to <= from) continue;
    QColor fill = s.color;
    fill.setAlphaF(0.14);
    p.fillRect(QRectF(QPointF(from, l.plot.top()), QPointF(to, l.plot.bottom())), fill);
  }
}

void LineChart::paintMarkers(QPainter& p, const Layout& l, const Description& d) {
  for (const Marker& m : d.markers) {
    const double px = l.map({m.x, d.y.min}).x();
    QPen pen(m.color, 1.5, Qt::DashLine);
    p.setPen(pen);
    p.drawLine(QPointF(px, l.plot.top()), QPointF(px, l.plot.bottom()));
  }
}

void LineChart::paintLegend(QPainter& p, const Layout& l, const Description& d) {
  const QFont f = chartFont(font(), kLabelPixels, false);
  const QFontMetricsF fm(f);
  p.setFont(f);
  const double sample = 22;
  double x = l.plot.left() + 8;
  const double y = l.plot.top() + 4 + fm.height() / 2;
  for (const Series& s : d.series) {
    // An entry needs a name and a visible line to take its sample from.
    if (s.name.isEmpty() || s.width <= 0 || s.colors.isEmpty()) {
      continue;
    }
    QPen pen(s.colors.front(), s.width);
    pen.setStyle(s.penStyle);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(QPointF(x, y), QPointF(x + sample, y));
    x += sample + 4;
    p.setPen(palette().color(QPalette::WindowText));
    const double w = fm.horizontalAdvance(s.name);
    p.drawText(QRectF(x, y - fm.height() / 2, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               s.name);
    // Entries share one row: a name 40 px wide takes 22 + 4 + 40 + 14 = 80 px.
    x += w + 14;
  }
  p.setFont(font());
}

void LineChart::paintTooltip(QPainter& p, const Layout& l, const Description& d) {
  if (!pointer_) {
    return;
  }
  const QVector<Touch> touches = touchedPoints(d, l, *pointer_);
  const QVector<TooltipLine> lines = hoverReadout(d, l, *pointer_);
  if (lines.isEmpty()) {
    return;
  }
  const QFont f = chartFont(font(), 14, true);
  const QFontMetricsF fm(f);
  // The words are light on the dark box; each line's own colour is a swatch before it (many
  // series colours are too dark to read on the box).
  const double swatch = std::round(fm.height() * 0.55);
  bool keyed = false;
  double w = 0;
  for (const TooltipLine& line : lines) {
    w = std::max(w, fm.horizontalAdvance(line.text));
    // One line with a colour of its own is enough to indent them all, so the texts stay aligned.
    keyed = keyed || line.color != palette::kOnChartTooltip;
  }
  const double indent = keyed ? swatch + 6 : 0;
  // Leaves 8 px of padding on either side; the rows below take the same 16 off again.
  w += 16 + indent;
  const double h = fm.height() * static_cast<double>(lines.size()) + 12;
  // Above the highest touched point, kept inside the widget.
  double top = l.plot.bottom();
  for (const Touch& t : touches) {
    // A smaller y is higher on the screen. Each point is mapped by its own series' axis, since two
    // series may use different scales.
    top = std::min(top, l.map(t.point, d.series[t.series].axis).y());
  }
  QRectF box(pointer_->x() - w / 2, top - h - 10, w, h);
  // With the pointer at x = 20, a box 100 px wide would start at -30 and is moved to 0. The box
  // may cover the touched point when there is no room above it.
  box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, width() - w)));
  box.moveTop(std::clamp(box.top(), 0.0, std::max(0.0, height() - h)));
  p.setPen(Qt::NoPen);
  p.setBrush(palette::kChartTooltip);
  p.drawRoundedRect(box, 4, 4);
  p.setFont(f);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QRectF row(box.left() + 8, box.top() + 6 + fm.height() * static_cast<double>(i), w - 16,
                     fm.height());
    if (lines[i].color != palette::kOnChartTooltip) {
      p.setPen(QPen(palette::kOnChartTooltip, 1));
      p.setBrush(lines[i].color);
      p.drawRect(QRectF(row.left(), row.center().y() - swatch / 2, swatch, swatch));
    }
    p.setPen(palette::kOnChartTooltip);
    p.drawText(row.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, lines[i].text);
  }
}

}  // namespace polarune::app
