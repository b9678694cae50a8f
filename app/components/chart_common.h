#pragma once

// What the control-curve charts share: palettes, the CPU-temperature axis, the
// temperature charts' left labels and tooltips, and the ten-point series of a value row.

#include "components/line_chart_data.h"
#include "components/palette_roles.h"
#include "models/config.h"

#include <vector>

namespace polarune::app::chart {

// The colours of the scheme in use (palette_roles.h): a chart takes them when it is described,
// and is described anew when the scheme changes.
inline QVector<QColor> mainPalette() { return {palette::kChartMainStart, palette::kChartMainEnd}; }
inline QVector<QColor> fanPalette() { return {palette::kChartFanStart, palette::kChartFanEnd}; }
inline const QColor& kOperatingPointColor = palette::kChartOperatingPoint;
inline const QColor& kAmbientLineColor = palette::kChartAmbientLine;

// The CPU temperatures the owners hand to every chart.
const std::vector<int>& defaultCpuTempers();

// A label function's axis value cut to a whole number, toward zero.
int whole(double value);

// 0, 10, ..., 90, "100℃"; nothing between.
QString cpuAxisLabel(double value);
// Multiples of ten, and "冷凌板" over "温度" at 44.
QString plateAxisLabel(double value);

// Points (CPU temperature i, f(value i)), as many as both lists hold: a short row gives
// fewer points and nothing past its end is read.
QVector<QPointF> rowPoints(const CurveList& values, const std::vector<int>& cpuTempers,
                           double (*f)(double, double) = nullptr, double arg = 0);
// Left labels of the power charts: 0, 50, 100, and the axis name (translated) at 105.
LabelFn powerAxisLabel(const char* name);
// Right label of the power charts: the CPU-temperature name at 0, two lines down.
QString powerRightLabel(double value);

// The frame of a chart over the CPU temperature with the y axis from 0 to yMax.
Description cpuChartFrame(double yMax, double leftBand);

// The curve series: palette gradient, 3 px, round ends, dots, area filled in the first
// palette at 30 %.
Series curve(QVector<QPointF> points, const QVector<QColor>& palette, AreaFill area);
// The live operating point (Fan.cpuTemp, Fan.panelTemp) of the temperature charts.
Series operatingPoint();

// `s` as a screen reader gets it: read as `reading`, named by the translation of `key`, its
// values in `unit`.
Series readAs(Series s, Reading reading, const char* key, const QString& unit);

inline const QString kCelsius = QStringLiteral("°C");
inline const QString kPercent = QStringLiteral("%");

}  // namespace polarune::app::chart
