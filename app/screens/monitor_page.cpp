/*
 * Draws the recorded history of the chosen time range as a chart, with a row of link health
 * figures below it, and exports the shown series as CSV. While the page is visible it listens to
 * the history store: reload() reads a whole range into data_, and later samples and events are
 * added to that copy until one falls past the axis' end, which causes a fresh reload. Every change
 * ends in redescribe(), which turns data_, the ticked series and the axis end into a new chart
 * description. Hiding the page cancels the listeners and stops the health timer, and showing it
 * loads everything again.
 */
#include "screens/monitor_page.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "common/events.h"
#include "common/my_localizations.h"
#include "components/app_style.h"
#include "components/colour_scheme.h"
#include "components/line_chart.h"
#include "components/time_chart.h"
#include "history/history_csv.h"
#include "history/history_rows.h"
#include "history/history_service.h"

namespace polarune::app {

using history::Metric;
using history::Range;

namespace {

// One chooser shared by all pages, created on first use. While it is empty, the export asks with
// the ordinary file dialog.
MonitorPage::SaveChooser& saveChooser() {
  static MonitorPage::SaveChooser chooser;
  return chooser;
}

const char* rangeKey(Range r) {
  switch (r) {
    case Range::FiveMinutes:
      return "5 分钟";
    case Range::OneHour:
      return "1 小时";
    case Range::OneDay:
      return "24 小时";
    case Range::OneWeek:
      return "7 天";
    case Range::OneMonth:
      return "30 天";
  }
  return "";
}

QString boxName(Metric m) {
  // "plate_left" -> "plateLeftCheckBox"
  QString name;
  bool upper = false;
  for (char c : history::metricName(m)) {
    if (c == '_') {
      upper = true;
      continue;
    }
    name += upper ? QChar(c).toUpper() : QChar(c);
    upper = false;
  }
  return name + "CheckBox";
}

// The two single plate sides start unticked; the other series start shown.
bool shownByDefault(Metric m) { return m != Metric::PlateLeft && m != Metric::PlateRight; }

// The link health's rows: translation key and object name of the value label.
const std::pair<const char*, const char*> kHealthRows[] = {
    {"连接时间", "connectedSinceLabel"},
    {"每分钟状态帧", "framesPerMinuteLabel"},
    {"最近一帧", "lastFrameAgeLabel"},
    {"今日重连", "reconnectsTodayLabel"},
    {"唤醒后重连", "wakeReconnectsLabel"},
    {"命令失败", "failedCommandsLabel"},
    {"信号强度", "rssiLabel"},
};

// Stands in for a figure that has no value at the moment.
const QString kNone = QStringLiteral("—");

}  // namespace

void MonitorPage::setSaveChooser(SaveChooser chooser) { saveChooser() = std::move(chooser); }

MonitorPage::MonitorPage(QWidget* parent)
    : QWidget(parent),
      chart_(new LineChart(this)),
      status_(new QLabel(this)),
      healthTimer_(new QTimer(this)),
      statusClear_(new QTimer(this)) {
  setObjectName("monitorPage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(4);

  auto* top = new QHBoxLayout;
  for (Range r : history::kAllRanges) {
    auto* b = new QPushButton(this);
    b->setObjectName("range" + QString::fromUtf8(history::rangeName(r).data()) + "Button");
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this, [this, r] { setRange(r); });
    rangeButtons_[r] = b;
    top->addWidget(b);
  }
  top->addStretch(1);
  // Made after the range buttons, so the tab order follows the row.
  historyBox_ = new QCheckBox(this);
  exportButton_ = new QPushButton(this);
  historyBox_->setObjectName("historyCheckBox");
  // Set before the signal is connected, so showing the stored setting does not switch the service.
  historyBox_->setChecked(history::HistoryService::enabledSetting());
  connect(historyBox_, &QCheckBox::toggled, this, [this](bool on) {
    // The listeners belong to the current store, so they are dropped before the service is
    // switched. Watching then starts again with whatever store the service has, or with an empty
    // chart if it has none.
    stopWatching();
    history::HistoryService::instance().setEnabled(on);
    if (isVisible()) startWatching();
  });
  top->addWidget(historyBox_);
  exportButton_->setObjectName("exportButton");
  exportButton_->setCursor(Qt::PointingHandCursor);
  connect(exportButton_, &QPushButton::clicked, this, [this] { exportShown(); });
  top->addWidget(exportButton_);
  layout->addLayout(top);

  auto* seriesRow = new QHBoxLayout;
  for (Metric m : history::kAllMetrics) {
    auto* box = new QCheckBox(this);
    box->setObjectName(boxName(m));
    // Ticked before connecting, so the chart is not described while the page is still being built.
    box->setChecked(shownByDefault(m));
    connect(box, &QCheckBox::toggled, this, [this] { redescribe(-1); });
    seriesBoxes_[m] = box;
    seriesRow->addWidget(box);
  }
  seriesRow->addStretch(1);
  layout->addLayout(seriesRow);
  colourSeriesNames();
  onColourSchemeChange(this, [](MonitorPage* page) {
    page->colourSeriesNames();
    page->redescribe(-1);
  });

  chart_->setObjectName("monitorChart");
  chart_->setMinimumHeight(220);
  chart_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  layout->addWidget(chart_, 1);

  auto* health = new QGridLayout;
  health->setHorizontalSpacing(12);
  health->setVerticalSpacing(0);
  int column = 0;
  // Each figure takes one column, title above value. The titles are kept with their keys so that
  // rebuild() can translate them; the values are found again by object name.
  for (const auto& [key, name] : kHealthRows) {
    auto* title = new QLabel(this);
    setStyleRole(title, "secondary");
    auto* value = new QLabel(kNone, this);
    value->setObjectName(name);
    health->addWidget(title, 0, column);
    health->addWidget(value, 1, column);
    healthLabels_.push_back({key, title});
    ++column;
  }
  layout->addLayout(health);
  status_->setObjectName("exportStatusLabel");
  setStyleRole(status_, "secondary");
  layout->addWidget(status_);
  // What an export did is said for a while, then the line clears.
  statusClear_->setObjectName("exportStatusTimer");
  statusClear_->setSingleShot(true);
  statusClear_->setInterval(kStatusShownMs);
  connect(statusClear_, &QTimer::timeout, status_, &QLabel::clear);

  healthTimer_->setInterval(1500);
  connect(healthTimer_, &QTimer::timeout, this, [this] { refreshHealth(); });
  events_ = eventBus.on([this](const Event& e) {
    if (dynamic_cast<const LangChangeEvent*>(&e) || dynamic_cast<const FontChangeEvent*>(&e)) {
      rebuild();
    }
  });
  // The page is not visible yet, so this only stores the range and checks its button. The data is
  // read when the page is first shown.
  setRange(Range::FiveMinutes);
  rebuild();
}

MonitorPage::~MonitorPage() = default;

// Sets every text afresh after a change of language or font. A hidden page leaves its chart alone,
// since startWatching() describes it again on the next show.
void MonitorPage::rebuild() {
  for (auto& [r, b] : rangeButtons_) b->setText(app::tr(rangeKey(r)));
  for (auto& [m, box] : seriesBoxes_) box->setText(chart::seriesName(m));
  exportButton_->setText(app::tr("导出 CSV"));
  historyBox_->setText(app::tr("记录历史"));
  for (auto& [key, title] : healthLabels_) title->setText(app::tr(key));
  refreshHealth();
  if (isVisible()) redescribe(-1);
}

void MonitorPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  startWatching();
}

void MonitorPage::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  stopWatching();
}

void MonitorPage::startWatching() {
  // Without a store there is nothing to listen to, but the page still shows an empty range and
  // keeps the health figures running.
  if (auto* store = history::HistoryService::instance().store()) {
    live_ = store->recorded.listen([this](const history::Sample& s) { onSample(s); });
    liveEvents_ = store->eventAdded.listen([this](const history::Event& e) { onEvent(e); });
  }
  reload();
  refreshHealth();
  healthTimer_->start();
}

void MonitorPage::stopWatching() {
  live_.cancel();
  liveEvents_.cancel();
  healthTimer_->stop();
}

void MonitorPage::setRange(Range r) {
  range_ = r;
  // Checks exactly one button. This also restores the current range's button, which a click on it
  // has just unchecked.
  for (auto& [range, b] : rangeButtons_) b->setChecked(range == r);
  if (isVisible()) reload();
}

std::vector<Metric> MonitorPage::shownSeries() const {
  std::vector<Metric> out;
  for (const auto& [m, box] : seriesBoxes_) {
    if (box->isChecked()) out.push_back(m);
  }
  return out;
}

// Replaces data_ with the full range up to now. Without a store it builds an empty range of the
// same length, so the axis still makes sense: with now at 1 000 000 and a span of 300 000 ms, it
// runs from 700 001 to 1 000 001.
void MonitorPage::reload() {
  history::HistoryStore* store = history::HistoryService::instance().store();
  const std::int64_t now = store ? store->now() : QDateTime::currentMSecsSinceEpoch();
  if (store) {
    data_ = history::loadRange(*store, range_, now);
  } else {
    data_ = history::RangeData{};
    data_.range = range_;
    data_.toMs = now + 1;
    data_.fromMs = data_.toMs - history::planOf(range_).spanMs;
  }
  // The axis ends later than now, which leaves room for live samples to be added without moving
  // it; the first one past this point triggers a reload.
  axisEnd_ = now + chart::liveRoomMs(range_);
  redescribe(-1);
}

// Each series' name in the colour of its line.
void MonitorPage::colourSeriesNames() {
  for (auto& [m, box] : seriesBoxes_) {
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText, chart::seriesColor(m));
    box->setPalette(p);
  }
}

// A negative argument replaces the whole chart description. Otherwise the argument is the time in
// milliseconds from which the chart differs, and showLive() receives it along with the new
// description.
void MonitorPage::redescribe(double changedFrom) {
  chart::Description d = chart::timeChart(data_, shownSeries(), axisEnd_);
  if (changedFrom < 0) {
    chart_->setDescription(std::move(d));
  } else {
    chart_->showLive(std::move(d), changedFrom);
  }
}

void MonitorPage::onEvent(const history::Event& e) {
  // An event from before the loaded range has no place on the axis and is dropped.
  if (e.timeMs < data_.fromMs) return;
  if (e.timeMs > axisEnd_) {
    reload();  // past the axis' end: read the range afresh, the event with it
    return;
  }
  data_.events.push_back(e);
  redescribe(-1);
}

void MonitorPage::onSample(const history::Sample& s) {
  if (s.timeMs > axisEnd_) {
    reload();  // the axis moves on: read the range afresh once
    return;
  }
  history::Row row = history::rowOf(s);
  const std::int64_t width = data_.pointMs;
  if (width > 0) {
    // Folding the sample alone gives the time of the point it belongs to. If the last row has that
    // time, the two are folded together and the result replaces it, so the row count stays the
    // same; otherwise the sample starts a new point. A width of 0 means the samples are kept as
    // they are.
    row = history::fold({row}, width).front();
    if (!data_.rows.empty() && data_.rows.back().timeMs == row.timeMs) {
      row = history::fold({data_.rows.back(), history::rowOf(s)}, width).front();
      data_.rows.pop_back();
    }
  }
  data_.rows.push_back(row);
  data_.toMs = s.timeMs + 1;
  // The previous point's segment changes too.
  const std::size_t n = data_.rows.size();
  // The line into the newest point starts at the one before it: with 5 rows the change begins at
  // index 3, with a single row at index 0. There is at least one row, since one was just added.
  const std::int64_t from = data_.rows[n >= 2 ? n - 2 : 0].timeMs;
  redescribe(static_cast<double>(from));
}

// Writes the data already held for the chart, limited to the ticked series, without reading the
// store again. An empty path means the choice was cancelled: the result is false and the status
// line stays as it was.
bool MonitorPage::exportShown() {
  const QString suggested = "polarune-" + QString::fromUtf8(history::rangeName(range_).data()) +
                            "-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmm") + ".csv";
  QString path;
  if (saveChooser()) {
    path = saveChooser()(this, suggested);
  } else {
    path = QFileDialog::getSaveFileName(this, app::tr("导出 CSV"), suggested, "CSV (*.csv)");
  }
  if (path.isEmpty()) return false;
  std::string error;
  const bool ok = history::writeCsv(data_, shownSeries(), path.toStdString(), &error);
  status_->setText(ok ? app::tr("已导出") + " " + path
                      : app::tr("导出失败") + " " + QString::fromStdString(error));
  // Starting a running timer restarts it, so a second export's message gets its full time.
  statusClear_->start();
  return ok;
}

// Collects the values in the order of kHealthRows, as they are matched to the labels by index.
// Both branches below therefore add exactly three values, and four more follow, for seven in all.
void MonitorPage::refreshHealth() {
  const history::LinkHealthSnapshot s = history::HistoryService::instance().linkHealth().snapshot();
  QStringList values;
  if (!s.connected) {
    values << app::tr("未连接") << kNone << kNone;
  } else {
    const QDateTime since = QDateTime::fromMSecsSinceEpoch(*s.connectedSinceMs);
    // A connection made today shows its time with seconds, an older one its date with hour and
    // minute. The age of the last frame is shown in seconds with one decimal, so 1234 ms reads
    // "1.2 s".
    values << since.toString(since.date() == QDate::currentDate() ? "HH:mm:ss" : "MM-dd HH:mm")
           << QString::number(s.framesLastMinute)
           << (s.lastFrameAgeMs
                   ? QString::number(static_cast<double>(*s.lastFrameAgeMs) / 1000.0, 'f', 1) + " s"
                   : kNone);
  }
  values << QString::number(s.reconnectsToday) << QString::number(s.wakeReconnectsToday)
         << QString::number(s.failedCommands)
         << (s.rssi ? QString::number(*s.rssi) + " dBm" : kNone);
  for (int i = 0; i < values.size(); ++i) {
    if (auto* label = findChild<QLabel*>(kHealthRows[i].second)) label->setText(values[i]);
  }
}

}  // namespace polarune::app
