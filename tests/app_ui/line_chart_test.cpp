/*
 * Follows a chart description from axis ranges and series to what the user sees. A layout made
 * from the description and a rectangle maps axis values to pixels; the nearest points are then
 * looked up in that layout and turned into tooltip lines. The free functions are tested on their
 * own, and the widget through painting and mouse events. Animation is tested as a blend of two
 * descriptions.
 */
#include "components/line_chart.h"
#include "components/line_chart_geometry.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSet>

#include <gtest/gtest.h>

using namespace polarune::app;
using namespace polarune::app::chart;

namespace {

// Two colours are given so that a test can tell which one a tooltip picks.
Description frameWith(QVector<QPointF> points) {
  Description d;
  d.x = {0, 105, 10, {}};
  d.y = {0, 45, 10, {}};
  Series s;
  s.points = std::move(points);
  s.colors = {Qt::red, Qt::blue};
  d.series = {s};
  return d;
}

}  // namespace

// The label functions only have texts at a few values (15, 44); the chart must ask at every
// whole value of each axis for those texts to appear.
TEST(LineChartTest, AsksLabelFunctionsAtEveryWholeAxisValue) {
  // Declared before the chart, because the label functions it is given refer to these sets.
  QSet<int> bottom, left, right;
  Description d = frameWith({{10, 30}, {20, 30}});
  d.bottomLabel = [&](double v) {
    bottom.insert(static_cast<int>(v));
    return QString();
  };
  d.leftLabel = [&](double v) {
    left.insert(static_cast<int>(v));
    return QString();
  };
  d.rightLabel = [&](double v) {
    right.insert(static_cast<int>(v));
    return QString();
  };
  LineChart chart;
  chart.resize(840, 300);
  chart.setDescription(d);
  // Renders the chart without showing a window, so the label functions have been asked by the time
  // it returns.
  chart.grab();
  for (int i = 0; i <= 105; ++i) {
    EXPECT_TRUE(bottom.contains(i)) << i;
  }
  for (int i = 0; i <= 45; ++i) {
    EXPECT_TRUE(left.contains(i)) << i;
    EXPECT_TRUE(right.contains(i)) << i;
  }
}

TEST(LineChartTest, LayoutKeepsAspectRatioInsidePaddingAndBands) {
  Description d = frameWith({});
  d.leftBand = 40;
  d.rightBand = 40;
  d.bottomBand = 10;
  d.bottomGap = 8;
  const Layout l = layoutFor(d, QRectF(0, 0, 1000, 300));
  // Height is the limit here: 24 of the 300 go to padding, and 276 * 2.8 = 772.8 fits within the
  // width of 1000.
  EXPECT_DOUBLE_EQ(l.content.height(), 276);
  EXPECT_DOUBLE_EQ(l.content.width(), 276 * 2.8);
  EXPECT_DOUBLE_EQ(l.plot.left(), l.content.left() + 40);
  EXPECT_DOUBLE_EQ(l.plot.right(), l.content.right() - 40);
  // The band of 10 and the gap of 8 both lie below the plot.
  EXPECT_DOUBLE_EQ(l.plot.bottom(), l.content.bottom() - 18);
  // Pixel y grows downwards, so the axis minimum belongs at the bottom.
  EXPECT_EQ(l.map({0, 0}), l.plot.bottomLeft());
  EXPECT_EQ(l.map({105, 45}), l.plot.topRight());
}

// A flat run of the curve stays flat between its points; the curve passes through each one.
TEST(LineChartTest, SmoothCurveIsMonotoneBetweenPoints) {
  // Two flat runs with drops after them: a smoothing that overshoots would bend the runs or leave
  // the range 0 to 100.
  const QVector<QPointF> pts{{0, 100}, {50, 100}, {100, 100}, {150, 40}, {200, 40}, {250, 0}};
  const QPainterPath path = smoothPath(pts);
  for (double t = 0; t <= 1.0; t += 0.01) {
    const QPointF p = path.pointAtPercent(t);
    if (p.x() <= 100) {
      EXPECT_NEAR(p.y(), 100, 1e-6) << p.x();
    }
    if (p.x() >= 150 && p.x() <= 200) {
      EXPECT_NEAR(p.y(), 40, 1e-6) << p.x();
    }
    EXPECT_GE(p.y(), -1e-6);
    EXPECT_LE(p.y(), 100 + 1e-6);
  }
  // One move to the start, then a cubic of three elements for each gap: 1 + 3 * 5 = 16.
  EXPECT_EQ(path.elementCount(), 1 + 3 * (pts.size() - 1));
}

TEST(LineChartTest, PointerTouchesNearestPointOfEachSeriesWithinReach) {
  Description d = frameWith({{10, 30}, {20, 25}, {30, 20}});
  Series point;
  point.points = {{21, 40}};
  point.colors = {Qt::green};
  d.series.push_back(point);
  const Layout l = layoutFor(d, QRectF(0, 0, 840, 300));
  // The pointer is at height 10, far from the points at 25 and 40, so distance counts along x
  // alone.
  const QPointF at20 = l.map({20, 10});
  const QVector<Touch> both = touchedPoints(d, l, at20);
  ASSERT_EQ(both.size(), 2);
  EXPECT_EQ(both[0].series, 0);
  EXPECT_EQ(both[0].index, 1);
  EXPECT_EQ(both[1].point, QPointF(21, 40));
  // At x = 15 the nearest points are 5 away on either side, which is out of reach.
  EXPECT_TRUE(touchedPoints(d, l, l.map({15, 10})).isEmpty());
  // Default tooltip: the value with one decimal in the series' last colour.
  const QVector<TooltipLine> lines = tooltipLines(d, both);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].text, "25.0");
  EXPECT_EQ(lines[0].color, QColor(Qt::blue));
  EXPECT_EQ(lines[1].text, "40.0");
}

TEST(LineChartTest, HoverOverTheWidgetGivesTooltipLines) {
  LineChart chart;
  chart.resize(840, 300);
  chart.setDescription(frameWith({{10, 30}, {20, 25}}));
  const Layout l = layoutFor(chart.description(), chart.rect());
  QMouseEvent move(QEvent::MouseMove, l.map({10, 5}), chart.mapToGlobal(l.map({10, 5})),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers before it returns, so the hover lines can be read at once.
  QCoreApplication::sendEvent(&chart, &move);
  ASSERT_EQ(chart.hoverLines().size(), 1);
  EXPECT_EQ(chart.hoverLines()[0].text, "30.0");
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&chart, &leave);
  EXPECT_TRUE(chart.hoverLines().isEmpty());
}

TEST(LineChartTest, AnimationMovesMatchingSeriesAndJumpsOtherwise) {
  const Description from = frameWith({{10, 0}, {20, 10}});
  Description to = frameWith({{10, 20}, {20, 30}});
  Series extra;
  extra.points = {{50, 5}};
  to.series.push_back(extra);
  const Description half = interpolate(from, to, 0.5);
  // Each value goes half the way: 0 to 20 gives 10, and 10 to 30 gives 20.
  EXPECT_EQ(half.series[0].points, (QVector<QPointF>{{10, 10}, {20, 20}}));
  // The second series has no counterpart to start from, so it is in its final place from the
  // beginning.
  EXPECT_EQ(half.series[1].points, extra.points);
  // A series whose number of points changed is shown at its new place at once.
  const Description shorter = interpolate(from, frameWith({{10, 20}}), 0.5);
  EXPECT_EQ(shorter.series[0].points, (QVector<QPointF>{{10, 20}}));
  EXPECT_EQ(interpolate(from, to, 1).series[0].points, to.series[0].points);
}
