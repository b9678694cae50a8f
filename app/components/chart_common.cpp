/*
 * Builds the pieces the curve charts are put together from: a frame with its axes, series of
 * points, and functions that turn an axis value into a label. A label function returns an empty
 * string where the axis shows nothing. Texts are translated at the moment a piece is built or a
 * label is asked for, and the operating point is a snapshot of Global's fan.
 */
#include "components/chart_common.h"

#include "common/global.h"
#include "common/my_localizations.h"

#include <algorithm>
#include <cmath>

namespace polarune::app::chart {

const std::vector<int>& defaultCpuTempers() {
  static const std::vector<int> tempers{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  return tempers;
}

int whole(double value) { return static_cast<int>(std::trunc(value)); }

QString cpuAxisLabel(double value) {
  // Cutting comes first, so 40.7 is labelled as 40, while 39.9 becomes 39 and gets no label.
  const int i = whole(value);
  if (i % 10 != 0) {
    return {};
  }
  return i == 100 ? QStringLiteral("100℃") : QString::number(i);
}

QString plateAxisLabel(double value) {
  const int i = whole(value);
  if (i % 10 == 0) {
    return QString::number(i);
  }
  if (i == 44) {
    return app::tr("冷凌板") + "\n" + app::tr("温度");
  }
  return {};
}

QVector<QPointF> rowPoints(const CurveList& values, const std::vector<int>& cpuTempers,
                           double (*f)(double, double), double arg) {
  QVector<QPointF> points;
  if (!values) {
    return points;
  }
  // The shorter list sets the count: 8 values against 10 temperatures give 8 points. A null list
  // has already returned none.
  const std::size_t n = std::min(values->size(), cpuTempers.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double y = static_cast<double>((*values)[i]);
    points.push_back({static_cast<double>(cpuTempers[i]), f ? f(arg, y) : y});
  }
  return points;
}

// The x axis runs to 105, a little past the last label at 100.
Description cpuChartFrame(double yMax, double leftBand) {
  Description d;
  d.x = {0, 105, 10, {}};
  d.y = {0, yMax, 10, {}};
  d.bottomLabel = cpuAxisLabel;
  d.leftBand = leftBand;
  d.rightBand = 40;
  d.bottomBand = 10;
  d.bottomGap = 8;
  d.xName = app::tr("CPU温度");
  d.xUnit = kCelsius;
  return d;
}

Series curve(QVector<QPointF> points, const QVector<QColor>& palette, AreaFill area) {
  Series s;
  s.points = std::move(points);
  s.colors = palette;
  s.area = area;
  s.areaColors = mainPalette();
  s.areaOpacity = 0.3;
  return s;
}

Series operatingPoint() {
  const Fan& fan = Global::instance().fan;
  Series s;
  s.points = {QPointF(fan.cpuTemp, fan.panelTemp)};
  s.colors = {kOperatingPointColor};
  s.curved = false;
  s.dots = false;
  s.pointSize = 10;
  return readAs(std::move(s), Reading::Point, "冷凌板当前温度", kCelsius);
}

Series readAs(Series s, Reading reading, const char* key, const QString& unit) {
  s.reading = reading;
  s.name = app::tr(key);
  s.unit = unit;
  return s;
}

// Left labels of the power charts: 0, 50 and 100, and the axis name at the top.
LabelFn powerAxisLabel(const char* name) {
  // Captures the pointer, not the text, so name must outlive the returned function, as a string
  // literal does.
  return [name](double v) -> QString {
    switch (whole(v)) {
      case 0:
        return "0";
      case 50:
        return "50";
      case 100:
        return "100";
      case 105:
        return app::tr(name);
      default:
        return {};
    }
  };
}

QString powerRightLabel(double v) {
  return whole(v) == 0 ? "\n\n" + app::tr("电脑温度") : QString();
}

}  // namespace polarune::app::chart
