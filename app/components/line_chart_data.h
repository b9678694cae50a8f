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
// How a series' area is filled: below the curve down to the x axis, above it up to a
// horizontal line (the ambient temperature, on the temperature-difference chart), or between
// the curve and a lower edge of its own (a min / max band).
enum class AreaFill { None, Below, AboveToLine, Band };

// How a screen reader gets a series: as a column of the chart's table (one row per point),
// as a single live point, as a level (a horizontal line), or not at all.
enum class Reading { None, Column, Point, Level };

struct Series {
  // A point whose y is NaN is a gap: the line stops there and starts again after it.
  QVector<QPointF> points;
  // One colour draws a flat line; two or more run as a gradient from left to right.
  QVector<QColor> colors;
  double width = 3;
  // Dashed lets a line that runs on top of another leave that one visible.
  Qt::PenStyle penStyle = Qt::SolidLine;
  bool curved = true;
  bool roundCap = true;
  bool dots = true;
  // A lone point drawn as a filled circle of this diameter (the live operating point).
  double pointSize = 0;
  AreaFill area = AreaFill::None;
  QVector<QColor> areaColors;
  double areaOpacity = 0.3;
  double areaLineY = 0;
  // AreaFill::Band: the lower edge, one point per point of `points`.
  QVector<QPointF> lower;
  // 0: measured on the y axis; 1: on the second y axis (Description::y2).
  int axis = 0;
  // What a screen reader is told of the series (never drawn): its translated name, the unit
  // of its values, and how it is read out.
  QString name;
  QString unit;
  Reading reading = Reading::None;
};

// A moment marked on a time chart: a vertical line in its colour; its text shows when the
// pointer is near.
struct Marker {
  double x = 0;
  QColor color;
  QString text;
};

// A stretch of x marked on a time chart (the machine asleep): a faint band in its colour
// over the plot's height; its text shows while the pointer is inside it.
struct Span {
  double from = 0;
  double to = 0;
  QColor color;
  QString text;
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
  // When not empty, the label functions are asked at these values only, and the grid lines
  // are drawn there (a time axis in milliseconds has far too many whole numbers).
  QVector<double> labelValues;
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
  // When set, the first tooltip line: the pointer's x as text (the time on a time chart).
  std::function<QString(double x)> tooltipTitle;
  double aspectRatio = 2.8;
  double padding = 12;
  // A second y axis on the right (the right labels are then asked at its steps).
  std::optional<Axis> y2;
  QVector<Marker> markers;
  QVector<Span> spans;  // drawn under the series
  // Whether a new description glides from the shown one (off for live time charts).
  bool animate = true;
  // A key in the plot's top left corner: each named series' line and name.
  bool legend = false;
  // For screen readers: the chart's translated name, and the name and unit of the x values
  // (the first column of its table).
  QString name;
  QString xName;
  QString xUnit;
};

// Every whole number from min to max, the values at which the label functions are asked.
QVector<int> labelSteps(const Axis& axis);
// The values where labels are asked: the axis' labelValues, or else labelSteps.
QVector<double> labelPlaces(const Axis& axis);

// The default tooltip: the y value with one decimal.
QString oneDecimal(double value);

// The description on the way from `from` to `to` after the fraction t (0 to 1) of the
// animation: points of series that both hold with the same number of points move in a
// straight line; everything else is taken from `to` at once.
Description interpolate(const Description& from, const Description& to, double t);

}  // namespace polarune::app::chart
