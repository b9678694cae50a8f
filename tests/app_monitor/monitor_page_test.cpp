// The monitor tab with real widgets over a real history file: ranges and series pressed,
// samples arriving live, the CSV export through the file chooser, the history switch and
// the link health.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

#include "common/global.h"
#include "common/storage_manager.h"
#include "components/line_chart.h"
#include "components/time_chart.h"
#include "history/history_service.h"
#include "sandbox.h"
#include "screens/monitor_page.h"

namespace polarune::app {
namespace {

using history::Metric;
using history::Range;

constexpr std::int64_t kNow = 1'780'000'000'000;

history::Sample sample(std::int64_t t, double cpu) {
  history::Sample s;
  s.timeMs = t;
  s.connected = true;
  s[Metric::Cpu] = cpu;
  s[Metric::Water] = 30;
  s[Metric::Ambient] = 25;
  s[Metric::Pump] = 60;
  s[Metric::Fan] = 40;
  return s;
}

class MonitorPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_.ready());
    history::StoreOptions o;
    o.path = sandbox_.path("history.sqlite");
    o.flushPeriod = std::chrono::hours(1);
    o.nowMs = [this] { return now_.load(); };
    service().start(o);
    for (int i = 0; i < 100; ++i) store()->record(sample(now_ - (99 - i) * 1500, 40 + i % 5));
    page_ = std::make_unique<MonitorPage>();
    page_->resize(840, 420);
    page_->show();
  }
  void TearDown() override {
    page_.reset();
    MonitorPage::setSaveChooser({});
    service().stop();
  }
  static history::HistoryService& service() { return history::HistoryService::instance(); }
  static history::HistoryStore* store() { return service().store(); }
  template <class T>
  T* child(const char* name) {
    return page_->findChild<T*>(name);
  }
  void click(const char* name) {
    auto* b = child<QAbstractButton>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  const chart::Description& shown() const { return page_->chart()->description(); }
  std::vector<QColor> lineColors() const {
    std::vector<QColor> out;
    for (const chart::Series& s : shown().series) {
      if (s.area != chart::AreaFill::Band) out.push_back(s.colors.front());
    }
    return out;
  }

  test::Sandbox sandbox_;
  std::atomic<std::int64_t> now_{kNow};
  std::unique_ptr<MonitorPage> page_;
};

TEST_F(MonitorPageTest, RangeButtonsAndSeriesBoxesChangeWhatIsDrawn) {
  using chart::seriesColor;
  EXPECT_EQ(page_->range(), Range::FiveMinutes);
  EXPECT_EQ(lineColors(),
            (std::vector<QColor>{seriesColor(Metric::Cpu), seriesColor(Metric::Water),
                                 seriesColor(Metric::Ambient), seriesColor(Metric::Pump),
                                 seriesColor(Metric::Fan)}));
  EXPECT_EQ(shown().series.front().points.size(), 100);

  click("cpuCheckBox");
  click("plateLeftCheckBox");
  EXPECT_EQ(lineColors(),
            (std::vector<QColor>{seriesColor(Metric::Water), seriesColor(Metric::Ambient),
                                 seriesColor(Metric::PlateLeft), seriesColor(Metric::Pump),
                                 seriesColor(Metric::Fan)}));

  struct Case {
    const char* button;
    Range range;
    bool bands;
  };
  for (const Case& c :
       {Case{"range1hButton", Range::OneHour, true}, Case{"range30dButton", Range::OneMonth, true},
        Case{"range5mButton", Range::FiveMinutes, false}}) {
    SCOPED_TRACE(c.button);
    click(c.button);
    EXPECT_EQ(page_->range(), c.range);
    EXPECT_TRUE(child<QPushButton>(c.button)->isChecked());
    EXPECT_EQ(shown().x.max - shown().x.min, static_cast<double>(history::planOf(c.range).spanMs));
    const auto bands =
        std::count_if(shown().series.begin(), shown().series.end(),
                      [](const chart::Series& s) { return s.area == chart::AreaFill::Band; });
    EXPECT_EQ(bands, c.bands ? 5 : 0);
  }
}

// The axis ends where the data can reach, not minutes ahead: at most one point's width (5 s
// for the raw range) past now, in every range.
TEST_F(MonitorPageTest, TheTimeAxisEndsNearNowInEveryRange) {
  for (Range r : history::kAllRanges) {
    SCOPED_TRACE(history::rangeName(r).data());
    page_->setRange(r);
    const history::RangePlan plan = history::planOf(r);
    const double past = shown().x.max - static_cast<double>(now_.load());
    EXPECT_GE(past, static_cast<double>(plan.pointMs) / 2);  // the newest point fits
    EXPECT_LE(past, std::max(static_cast<double>(plan.pointMs), 5000.0));
    EXPECT_LE(past, 0.02 * static_cast<double>(plan.spanMs));
  }
}

TEST_F(MonitorPageTest, LiveSamplesAreAddedWithoutRedrawingTheRange) {
  const chart::Axis before = shown().x;
  const qsizetype points = shown().series.front().points.size();
  now_ += 1500;
  store()->record(sample(now_, 47));
  EXPECT_EQ(shown().series.front().points.size(), points + 1);
  EXPECT_EQ(shown().series.front().points.back(), QPointF(static_cast<double>(now_.load()), 47));
  EXPECT_EQ(shown().x.min, before.min);
  EXPECT_EQ(shown().x.max, before.max);
  // Only a strip at the right end is painted again.
  const QRect strip = page_->chart()->lastUpdateRect();
  EXPECT_GT(strip.width(), 0);
  EXPECT_LT(strip.width(), page_->chart()->width() / 4);
  EXPECT_EQ(strip.right(), page_->chart()->width() - 1);

  // Past the axis' end the range is read afresh and the axis moves on.
  now_ += chart::liveRoomMs(Range::FiveMinutes);
  store()->record(sample(now_, 48));
  EXPECT_GT(shown().x.min, before.min);
  EXPECT_EQ(page_->chart()->lastUpdateRect(), page_->chart()->rect());
  EXPECT_EQ(shown().series.front().points.back(), QPointF(static_cast<double>(now_.load()), 48));
}

// Two and a half minutes of history are one hour-long point in the 30-day view: it has no
// neighbour to join, and is drawn as a dot rather than not at all.
TEST_F(MonitorPageTest, ALonePointIsDrawn) {
  click("range30dButton");
  const chart::Series* cpu = nullptr;
  for (const chart::Series& s : shown().series) {
    if (s.area != chart::AreaFill::Band && s.colors.front() == chart::seriesColor(Metric::Cpu)) {
      cpu = &s;
    }
  }
  ASSERT_NE(cpu, nullptr);
  ASSERT_EQ(cpu->points.size(), 1);
  const QImage drawn = page_->chart()->grab().toImage();
  const QColor want = chart::seriesColor(Metric::Cpu);
  int matching = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      const QColor c = drawn.pixelColor(x, y);
      matching += std::abs(c.red() - want.red()) < 24 && std::abs(c.green() - want.green()) < 24 &&
                  std::abs(c.blue() - want.blue()) < 24;
    }
  }
  EXPECT_GT(matching, 8);
}

// An alert raised while the tab is open is marked at once, not at the next reload.
TEST_F(MonitorPageTest, EventsAddedWhileShownAreMarkedLive) {
  const qsizetype markers = shown().markers.size();
  now_ += 700;
  store()->addEvent("alert", "cpu-hot raised (threshold 85)", 91);
  ASSERT_EQ(shown().markers.size(), markers + 1);
  EXPECT_EQ(shown().markers.back().x, static_cast<double>(now_.load()));
  EXPECT_TRUE(shown().markers.back().text.contains("cpu-hot raised"))
      << shown().markers.back().text.toStdString();

  // A hidden tab does not follow; it reads the event with the range when shown again.
  page_->hide();
  store()->addEvent("alert", "cpu-hot recovered (threshold 85)", 80);
  page_->show();
  EXPECT_EQ(shown().markers.size(), markers + 2);
}

TEST_F(MonitorPageTest, ExportWritesTheShownRangeAndSeriesToTheChosenFile) {
  click("range1hButton");
  click("ambientCheckBox");
  click("fanCheckBox");
  const QString file = QString::fromStdString(sandbox_.path("monitor.csv"));
  QString suggested;
  MonitorPage::setSaveChooser([&](QWidget*, const QString& s) {
    suggested = s;
    return file;
  });
  click("exportButton");
  EXPECT_TRUE(suggested.startsWith("polarune-1h-")) << suggested.toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  EXPECT_EQ(lines[0],
            "time (UTC),cpu (°C),cpu min (°C),cpu max (°C),water (°C),water min (°C),"
            "water max (°C),pump (%),pump min (%),pump max (%)");
  EXPECT_EQ(lines.size(), static_cast<qsizetype>(page_->data().rows.size()) + 2);
  EXPECT_EQ(child<QLabel>("exportStatusLabel")->text(), "已导出 " + file);
  // The line goes after a while (here made short), not at the next export.
  auto* clear = child<QTimer>("exportStatusTimer");
  ASSERT_NE(clear, nullptr);
  EXPECT_TRUE(clear->isActive());
  EXPECT_EQ(clear->interval(), MonitorPage::kStatusShownMs);
  clear->setInterval(10);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return child<QLabel>("exportStatusLabel")->text().isEmpty(); }));

  // A cancelled dialog writes nothing.
  QFile::remove(file);
  MonitorPage::setSaveChooser([](QWidget*, const QString&) { return QString(); });
  EXPECT_FALSE(page_->exportShown());
  EXPECT_FALSE(QFile::exists(file));
}

TEST_F(MonitorPageTest, HistorySwitchAndLinkHealth) {
  auto* keep = child<QCheckBox>("historyCheckBox");
  ASSERT_TRUE(keep->isChecked());
  click("historyCheckBox");
  EXPECT_EQ(store(), nullptr);
  EXPECT_EQ(StorageManager::sharedPreferences()->getString("history/enabled"), "0");
  EXPECT_TRUE(shown().series.front().points.isEmpty());
  click("historyCheckBox");
  ASSERT_NE(store(), nullptr);
  EXPECT_EQ(StorageManager::sharedPreferences()->getString("history/enabled"), "1");
  EXPECT_EQ(shown().series.front().points.size(), 100);  // what was written before is back

  history::LinkHealth& health = service().linkHealth();
  EXPECT_EQ(child<QLabel>("connectedSinceLabel")->text(), "未连接");
  health.onConnected("Polarune-X1");
  for (int i = 0; i < 3; ++i) health.onFrame();
  health.onCommandFailed();
  page_->rebuild();
  EXPECT_NE(child<QLabel>("connectedSinceLabel")->text(), "未连接");
  EXPECT_EQ(child<QLabel>("framesPerMinuteLabel")->text(), "3");
  EXPECT_EQ(child<QLabel>("failedCommandsLabel")->text(), "1");
  EXPECT_EQ(child<QLabel>("rssiLabel")->text(), "—");
  health.onDisconnected();
}

}  // namespace
}  // namespace polarune::app
