#pragma once

// Where a chart description lands on the widget: the boxes, the value-to-pixel mapping,
// the smooth curve and which points a pointer touches. Kept apart from the widget so the
// numbers can be checked without drawing.

#include "components/line_chart_data.h"

#include <QPainterPath>
#include <QRectF>

namespace polarune::app::chart {

struct Layout {
  QRectF content;  // the box of the chart's aspect ratio, inside the padding
  QRectF plot;     // the area the axes span, inside the label bands
  Axis x;
  Axis y;
  std::optional<Axis> y2;

  QPointF map(QPointF value) const;
  double mapY(double value) const;
  // On the y axis (0) or the second one (1; the first when there is none).
  QPointF map(QPointF value, int axis) const;
  double mapY(double value, int axis) const;
};

Layout layoutFor(const Description& d, const QRectF& widgetRect);

// A curve through every point that never swings past its neighbours (monotone cubic), so a
// flat run of the control curve stays flat on screen.
QPainterPath smoothPath(const QVector<QPointF>& pixels);
QPainterPath straightPath(const QVector<QPointF>& pixels);

struct Touch {
  int series = 0;
  int index = 0;
  QPointF point;  // in chart values
};

// For each series, the point nearest to the pointer's x within `reach` pixels, in series order
// (gaps are never touched).
QVector<Touch> touchedPoints(const Description& d, const Layout& layout, QPointF pointer,
                             double reach = 12);

// The tooltip lines for the touched points: the description's tooltip function, or else
// the value with one decimal in the series' last colour.
QVector<TooltipLine> tooltipLines(const Description& d, const QVector<Touch>& touches);

// The hover readout at the pointer: the title (the pointer's x as text, when the description
// has a title function and something is touched), the touched points' lines, then the texts
// of the markers within `reach` pixels.
QVector<TooltipLine> hoverReadout(const Description& d, const Layout& layout, QPointF pointer,
                                  double reach = 12);

}  // namespace polarune::app::chart
