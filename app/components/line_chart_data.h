#pragma once

// A chart is handed to LineChart as plain data: what to draw, not how. The chart classes
// build one of these from the control tables and the live status, so what they show can be
// checked without looking at pixels.

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace polarune::app::chart {

// How a series' area is filled: below the curve down to the x axis, or above it up to a
// horizontal line (the ambient temperature, on the temperature-difference chart).
enum class AreaFill { None, Below, AboveToLine };

struct Series {
  QVector<QPointF> points;
  // One colour draws a flat line; two or more run as a gradient from left to right.
  QVector<QColor> colors;
  double width = 3;
  bool curved = true;
  bool roundCap = true;
  bool dots = true;
  // A lone point drawn as a filled circle of this diameter (the live operating point).
  double pointSize = 0;
  AreaFill area = AreaFill::None;
  QVector<QColor> areaColors;
  double areaOpacity = 0.3;
  double areaLineY = 0;
};

// One line of a tooltip: its text and colour; nullopt shows nothing for that point.
struct TooltipLine {
  QString text;
  QColor color;
};

// Label functions are asked once for every whole value of their axis; an empty text draws
// nothing there.
using LabelFn = std::function<QString(double value)>;
using TooltipFn = std::function<std::optional<TooltipLine>(int seriesIndex, QPointF point)>;

struct Axis {
  double min = 0;
  double max = 1;
  // Distance between grid lines.
  double gridStep = 10;
};

struct Description {
  Axis x;
  Axis y;
  QVector<Series> series;
  LabelFn bottomLabel;
  LabelFn leftLabel;
  LabelFn rightLabel;
  double leftBand = 40;
  double rightBand = 40;
  double bottomBand = 10;
  double bottomGap = 8;
  // Without a tooltip function the touched point's value is shown in its series' colour.
  TooltipFn tooltip;
  double aspectRatio = 2.8;
  double padding = 12;
};

// Every whole number from min to max, the values at which the label functions are asked.
QVector<int> labelSteps(const Axis& axis);

// The default tooltip: the y value with one decimal.
QString oneDecimal(double value);

// The description on the way from `from` to `to` after the fraction t (0 to 1) of the
// animation: points of series that both hold with the same number of points move in a
// straight line; everything else is taken from `to` at once.
Description interpolate(const Description& from, const Description& to, double t);

}  // namespace polarune::app::chart
