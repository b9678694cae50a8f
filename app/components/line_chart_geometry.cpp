/*
 * Turns a chart description into pixel boxes, curves and hover text, without drawing anything. A
 * Layout comes first: layoutFor copies the axes and fits the boxes, and its mapping then serves
 * the pointer tests, so the pointer must be in the same coordinates as the widget rectangle. On
 * hover, data runs from touchedPoints to tooltipLines, and hoverReadout adds markers, spans and a
 * title. The functions keep no state between calls.
 */
#include "components/line_chart_geometry.h"

#include "components/palette_roles.h"

#include <algorithm>
#include <cmath>

namespace polarune::app::chart {

QPointF Layout::map(QPointF value) const {
  const double fx = (value.x() - x.min) / (x.max - x.min);
  return {plot.left() + fx * plot.width(), mapY(value.y())};
}

// Pixel y grows downwards, so the axis minimum lands on the plot's bottom and the maximum on its
// top. Nothing is clamped: a value outside the axis maps outside the plot. The axis needs max
// different from min, as their difference is the divisor.
double Layout::mapY(double value) const {
  const double fy = (value - y.min) / (y.max - y.min);
  return plot.bottom() - fy * plot.height();
}

QPointF Layout::map(QPointF value, int axis) const {
  return {map(value).x(), mapY(value.y(), axis)};
}

double Layout::mapY(double value, int axis) const {
  if (axis != 1 || !y2) {
    return mapY(value);
  }
  const double fy = (value - y2->min) / (y2->max - y2->min);
  return plot.bottom() - fy * plot.height();
}

Layout layoutFor(const Description& d, const QRectF& widgetRect) {
  Layout l;
  l.x = d.x;
  l.y = d.y;
  l.y2 = d.y2;
  const QRectF inner = widgetRect.adjusted(d.padding, d.padding, -d.padding, -d.padding);
  double w = inner.width();
  double h = inner.height();
  // Shrinks whichever side is too long. With ratio 2.8, an inner box of 400 x 100 becomes 280 x
  // 100, and one of 140 x 100 becomes 140 x 50. A ratio of 0 fills the whole inner box.
  if (d.aspectRatio > 0 && h > 0) {
    w = std::min(w, h * d.aspectRatio);
    h = w / d.aspectRatio;
  }
  l.content = QRectF(inner.center().x() - w / 2, inner.center().y() - h / 2, w, h);
  l.plot = l.content.adjusted(d.leftBand, 0, -d.rightBand, -(d.bottomBand + d.bottomGap));
  return l;
}

QPainterPath straightPath(const QVector<QPointF>& pixels) {
  QPainterPath path;
  if (pixels.isEmpty()) {
    return path;
  }
  path.moveTo(pixels.front());
  for (qsizetype i = 1; i < pixels.size(); ++i) {
    path.lineTo(pixels[i]);
  }
  return path;
}

QPainterPath smoothPath(const QVector<QPointF>& p) {
  const qsizetype n = p.size();
  if (n < 3) {
    return straightPath(p);
  }
  // Fritsch-Carlson tangents: secant slopes, averaged, set to zero at turning points.
  QVector<double> secant(n - 1);
  for (qsizetype i = 0; i + 1 < n; ++i) {
    const double dx = p[i + 1].x() - p[i].x();
    secant[i] = dx == 0 ? 0 : (p[i + 1].y() - p[i].y()) / dx;
  }
  QVector<double> tangent(n);
  tangent[0] = secant[0];
  tangent[n - 1] = secant[n - 2];
  for (qsizetype i = 1; i + 1 < n; ++i) {
    // Slopes of opposite sign, or a flat one, mark a turning point; a level tangent there keeps
    // the curve from overshooting it.
    tangent[i] = secant[i - 1] * secant[i] <= 0 ? 0 : (secant[i - 1] + secant[i]) / 2;
  }
  for (qsizetype i = 0; i + 1 < n; ++i) {
    // A flat segment needs level tangents at both ends. The right end is cleared before the next
    // segment reads it, so the order from left to right matters.
    if (secant[i] == 0) {
      tangent[i] = tangent[i + 1] = 0;
      continue;
    }
    const double a = tangent[i] / secant[i];
    const double b = tangent[i + 1] / secant[i];
    const double s = a * a + b * b;
    // Tangents too steep for their segment would make the curve overshoot. Secants 7, 1, 7 give
    // tangents of 4 around the middle segment: s is 32, k about 0.53, and both drop to about 2.12.
    if (s > 9) {
      const double k = 3 / std::sqrt(s);
      tangent[i] = k * a * secant[i];
      tangent[i + 1] = k * b * secant[i];
    }
  }
  QPainterPath path;
  path.moveTo(p[0]);
  for (qsizetype i = 0; i + 1 < n; ++i) {
    // A Bezier curve leaves its end points with the wanted slopes when its control points lie a
    // third of the x distance inwards along the tangents.
    const double dx = (p[i + 1].x() - p[i].x()) / 3;
    path.cubicTo(QPointF(p[i].x() + dx, p[i].y() + tangent[i] * dx),
                 QPointF(p[i + 1].x() - dx, p[i + 1].y() - tangent[i + 1] * dx), p[i + 1]);
  }
  return path;
}

QVector<Touch> touchedPoints(const Description& d, const Layout& layout, QPointF pointer,
                             double reach) {
  QVector<Touch> touches;
  if (!layout.plot.adjusted(-reach, -reach, reach, reach).contains(pointer)) {
    return touches;
  }
  for (qsizetype s = 0; s < d.series.size(); ++s) {
    const QVector<QPointF>& points = d.series[s].points;
    double best = reach;
    int bestIndex = -1;
    for (qsizetype i = 0; i < points.size(); ++i) {
      if (std::isnan(points[i].y())) {
        continue;
      }
      const double dx = std::abs(layout.map(points[i]).x() - pointer.x());
      // Only the horizontal distance counts. Since equality passes, a point exactly at the reach
      // is touched, and of two equally near points the later one wins.
      if (dx <= best) {
        best = dx;
        bestIndex = static_cast<int>(i);
      }
    }
    if (bestIndex >= 0) {
      touches.push_back({static_cast<int>(s), bestIndex, points[bestIndex]});
    }
  }
  return touches;
}

QVector<TooltipLine> tooltipLines(const Description& d, const QVector<Touch>& touches) {
  QVector<TooltipLine> lines;
  for (const Touch& t : touches) {
    if (d.tooltip) {
      if (std::optional<TooltipLine> line = d.tooltip(t.series, t.point)) {
        lines.push_back(*line);
      }
      continue;
    }
    const QVector<QColor>& colors = d.series[t.series].colors;
    lines.push_back(
        {oneDecimal(t.point.y()), colors.isEmpty() ? palette::kOnChartTooltip : colors.last()});
  }
  return lines;
}

}  // namespace polarune::app::chart

namespace polarune::app::chart {

QVector<TooltipLine> hoverReadout(const Description& d, const Layout& layout, QPointF pointer,
                                  double reach) {
  const QVector<Touch> touches = touchedPoints(d, layout, pointer, reach);
  QVector<TooltipLine> lines = tooltipLines(d, touches);
  if (layout.plot.adjusted(-reach, -reach, reach, reach).contains(pointer)) {
    for (const Marker& m : d.markers) {
      // Only the x of the mapped point is used; d.y.min merely fills the y that map asks for.
      if (std::abs(layout.map({m.x, d.y.min}).x() - pointer.x()) <= reach) {
        lines.push_back({m.text, m.color});
      }
    }
    for (const Span& s : d.spans) {
      const double from = layout.map({s.from, d.y.min}).x();
      const double to = layout.map({s.to, d.y.min}).x();
      if (pointer.x() >= from && pointer.x() <= to) lines.push_back({s.text, s.color});
    }
  }
  if (d.tooltipTitle && !lines.isEmpty()) {
    // With no touched point the pointer's pixel is mapped back to an axis value: plot left 50,
    // width 200, axis 0 to 60 and pointer 100 give 15. Otherwise the title takes the x of the
    // first touched point, so it matches the value shown.
    const double x = touches.isEmpty()
                         ? layout.x.min + (pointer.x() - layout.plot.left()) / layout.plot.width() *
                                              (layout.x.max - layout.x.min)
                         : touches.front().point.x();
    lines.prepend({d.tooltipTitle(x), palette::kOnChartTooltip});
  }
  return lines;
}

}  // namespace polarune::app::chart
