#pragma once

// Draws a chart description with QPainter: grid, axis labels, smooth gradient curves with
// dots and area fills, single points, hover tooltips, and a short animation whenever a new
// description replaces the shown one.

#include "components/line_chart_data.h"
#include "components/line_chart_geometry.h"

#include <QVariantAnimation>
#include <QWidget>

namespace polarune::app {

class LineChart : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAnimationMs = 150;

  explicit LineChart(QWidget* parent = nullptr);

  // Shows `d`; if one was shown before, its points move to the new places over 150 ms.
  void setDescription(chart::Description d);
  const chart::Description& description() const { return target_; }

  // Shows `d` at once, where only what lies right of x `changedFrom` differs from the shown
  // description: a live time chart that gained a point. With the same axes only that strip
  // is repainted, and only the points in it are drawn again.
  void showLive(chart::Description d, double changedFrom);
  // The area asked to be repainted by the last setDescription / showLive.
  QRect lastUpdateRect() const { return lastUpdate_; }

  // The tooltip lines for the pointer's last position over the chart (empty when none).
  QVector<chart::TooltipLine> hoverLines() const;

  QSize sizeHint() const override { return {840, 300}; }

  // Where the shown description lands now, with the label bands widened to their widest
  // label (English words are longer than the Chinese the bands were sized for).
  chart::Layout currentLayout() const;

 signals:
  // A new description is shown (setDescription or showLive).
  void described();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void paintGrid(QPainter& p, const chart::Layout& l, const chart::Description& d);
  void paintLabels(QPainter& p, const chart::Layout& l, const chart::Description& d);
  void paintSeries(QPainter& p, const chart::Layout& l, const chart::Series& s,
                   const QRectF& dirty);
  void paintMarkers(QPainter& p, const chart::Layout& l, const chart::Description& d);
  void paintSpans(QPainter& p, const chart::Layout& l, const chart::Description& d);
  void paintLegend(QPainter& p, const chart::Layout& l, const chart::Description& d);
  void paintTooltip(QPainter& p, const chart::Layout& l, const chart::Description& d);

  chart::Description shown() const;
  chart::Layout fittedLayout(const chart::Description& d) const;

  chart::Description from_;
  chart::Description target_;
  bool hasTarget_ = false;
  double progress_ = 1;
  QVariantAnimation animation_;
  std::optional<QPointF> pointer_;
  QRect lastUpdate_;
};

}  // namespace polarune::app
