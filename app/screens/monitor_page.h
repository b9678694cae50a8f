#pragma once

// The fifth tab: what the cooler and the CPU did over time, from the history (5 minutes to 30
// days), with the series to show, CSV export of what is shown, the switch that keeps the
// history, and the link health of the connected cooler. While shown it follows new samples
// by adding them to the chart, without reading or redrawing the whole range again, and
// shows new events (alerts, connections, modes) as they are added.

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "common/subscription.h"
#include "history/history_range.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace polarune::app {

class LineChart;

class MonitorPage : public QWidget {
  Q_OBJECT

 public:
  // How long the line saying where an export went stays.
  static constexpr int kStatusShownMs = 10000;

  explicit MonitorPage(QWidget* parent = nullptr);
  ~MonitorPage() override;

  // Asks where to save the CSV (a file dialog); tests put their own answer in place.
  using SaveChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
  static void setSaveChooser(SaveChooser chooser);

  history::Range range() const { return range_; }
  void setRange(history::Range r);
  std::vector<history::Metric> shownSeries() const;
  const history::RangeData& data() const { return data_; }
  LineChart* chart() const { return chart_; }
  // Writes the shown range and series to the chosen file; false when cancelled or failed.
  bool exportShown();
  // Texts and link health afresh.
  void rebuild();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void startWatching();
  void stopWatching();
  void reload();
  void redescribe(double changedFrom);
  void colourSeriesNames();
  void onSample(const history::Sample& s);
  void onEvent(const history::Event& e);
  void refreshHealth();

  history::Range range_ = history::Range::FiveMinutes;
  history::RangeData data_;
  std::int64_t axisEnd_ = 0;
  LineChart* chart_;
  std::map<history::Range, QPushButton*> rangeButtons_;
  std::map<history::Metric, QCheckBox*> seriesBoxes_;
  QPushButton* exportButton_;
  QCheckBox* historyBox_;
  QLabel* status_;
  std::vector<std::pair<const char*, QLabel*>> healthLabels_;
  QTimer* healthTimer_;
  QTimer* statusClear_;  // clears the export's line kStatusShownMs after it was written
  Subscription live_;
  Subscription liveEvents_;
  Subscription events_;
};

}  // namespace polarune::app
