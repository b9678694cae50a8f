#include "components/bottom_bar.h"
#include "common/events.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "components/number_text.h"
#include "components/status_cell.h"
#include "ui_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace polarune::app;

TEST(ShortestDecimalTest, ReadsBackExactlyWithAtLeastOneDecimal) {
  const std::pair<double, QString> cases[] = {
      {45.0, "45.0"}, {45.25, "45.25"}, {0.1 + 0.2, "0.30000000000000004"},
      {0.0, "0.0"},   {-3.5, "-3.5"},   {100.0, "100.0"},
      {38.1, "38.1"}, {1e-3, "0.001"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(shortestDecimal(value), text) << value;
    EXPECT_EQ(shortestDecimal(value).toDouble(), value);
  }
}

class BottomBarTest : public UiTest {
 protected:
  QString cell(const BottomBar& bar, const char* name) {
    return bar.findChild<QLabel*>(name)->text();
  }
};

TEST_F(BottomBarTest, ShowsFreshRecordBeforeAnyDevice) {
  BottomBar bar;
  EXPECT_EQ(cell(bar, "leftPanelTemperLabel"), "左冷凌板 0");
  EXPECT_EQ(cell(bar, "cpuTemperLabel"), "CPU温度 0.0");
  EXPECT_EQ(cell(bar, "modeNameLabel"), "设备未连接");
}

TEST_F(BottomBarTest, RedrawsFromTheRecordOnlyOnUpdateEvent) {
  BottomBar bar;
  Fan& fan = Global::instance().fan;
  fan.letftPanelTemp = 21;
  fan.rightPanelTemp = 22;
  fan.envTemp = 27;
  fan.hotTemp = 33;
  fan.fanPower = 45;
  fan.waterPower = 50;
  fan.cpuTemp = 0.1 + 0.2;
  fan.mode = 1;
  fan.version = 2;
  fan.lastMode = 4;
  eventBus.fire(TemperChangeEvent());
  EXPECT_EQ(cell(bar, "leftPanelTemperLabel"), "左冷凌板 0");
  eventBus.fire(UpdateBottomBarEvent());
  const std::pair<const char*, QString> cases[] = {
      {"leftPanelTemperLabel", "左冷凌板 21"},
      {"rightPanelTemperLabel", "右冷凌板 22"},
      {"envTemperLabel", "环境温度 27"},
      {"hotTemperLabel", "水温 33"},
      {"fanPowerLabel", "风扇功率 45"},
      {"waterPowerLabel", "水泵功率 50"},
      {"cpuTemperLabel", "CPU温度 0.30000000000000004"},
      {"modeNameLabel", "自动模式"},
  };
  for (const auto& [name, text] : cases) {
    EXPECT_EQ(cell(bar, name), text) << name;
  }
}

TEST_F(BottomBarTest, LabelsAndModeNameAreTranslated) {
  useEnglish({{"CPU温度", "CPU"}, {"设备未连接", "Not connected"}});
  Global::instance().fan.cpuTemp = 45;
  BottomBar bar;
  EXPECT_EQ(cell(bar, "cpuTemperLabel"), "CPU 45.0");
  EXPECT_EQ(cell(bar, "modeNameLabel"), "Not connected");
  // A key the table lacks shows the Chinese text; a reading not given yet is unknown, not 0.
  EXPECT_EQ(cell(bar, "hotTemperLabel"), "水温 --");
}

TEST_F(BottomBarTest, SevenCellsShareTheWidthEqually) {
  BottomBar bar;
  bar.resize(1000, 30);
  bar.show();
  QCoreApplication::processEvents();
  const int w = bar.findChild<QLabel*>("leftPanelTemperLabel")->width();
  for (const char* name : {"rightPanelTemperLabel", "hotTemperLabel", "cpuTemperLabel"}) {
    EXPECT_NEAR(bar.findChild<QLabel*>(name)->width(), w, 1) << name;
  }
}

// A window narrower than the 840 px design: English labels are longer than the Chinese ones
// the cells were sized for, and must shorten rather than run past their cell; the values
// stay whole while there is room for them.
TEST_F(BottomBarTest, NarrowEnglishCellsShortenTheirLabelsToFit) {
  MyLocalizations::instance().init(POLARUNE_APP_SOURCE_DIR);
  Global::instance().config.langCode = "en";
  Fan& fan = Global::instance().fan;
  fan.letftPanelTemp = 31;
  fan.rightPanelTemp = 32;
  fan.envTemp = 27;
  fan.hotTemp = 35;
  fan.fanPower = 100;
  fan.waterPower = 100;
  fan.cpuTemp = 67.5;
  BottomBar bar;
  bar.resize(640, 30);
  bar.show();
  QCoreApplication::processEvents();
  int shortened = 0;
  for (const char* name :
       {"leftPanelTemperLabel", "rightPanelTemperLabel", "envTemperLabel", "hotTemperLabel",
        "fanPowerLabel", "waterPowerLabel", "cpuTemperLabel"}) {
    SCOPED_TRACE(name);
    auto* cell = dynamic_cast<StatusCell*>(bar.findChild<QLabel*>(name));
    ASSERT_NE(cell, nullptr);
    const QString shown = cell->shownText();
    EXPECT_LE(cell->fontMetrics().horizontalAdvance(shown), cell->contentsRect().width());
    EXPECT_TRUE(shown.endsWith(cell->text().section(' ', -1))) << shown.toStdString();
    EXPECT_EQ(cell->toolTip(), cell->text());
    if (shown != cell->text()) ++shortened;
  }
  // The case is real: at this width some English labels do not fit whole.
  EXPECT_GT(shortened, 0);
}

// The bar is refreshed at every loop tick, mostly with the texts it shows already. Qt sends a
// tooltip change for every tooltip set and tells screen readers of every accessible name set,
// the same text or not: a tick that changes nothing must leave the bar's widgets alone.
TEST_F(BottomBarTest, ARefreshThatChangesNothingLeavesTheWidgetsAlone) {
  Fan& fan = Global::instance().fan;
  fan.letftPanelTemp = 21;
  fan.cpuTemp = 45;
  BottomBar bar;
  bar.show();
  QCoreApplication::processEvents();

  struct ToolTipCount : QObject {
    QStringList changed;
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (e->type() == QEvent::ToolTipChange) changed << watched->objectName();
      return false;
    }
  } tips;
  for (QWidget* w : bar.findChildren<QWidget*>()) w->installEventFilter(&tips);

  eventBus.fire(UpdateBottomBarEvent());
  eventBus.fire(UpdateBottomBarEvent());
  EXPECT_EQ(tips.changed, QStringList());

  // A value that did change still reaches its own cell, and only it.
  fan.cpuTemp = 46;
  eventBus.fire(UpdateBottomBarEvent());
  EXPECT_EQ(tips.changed, QStringList{"cpuTemperLabel"});
  const auto* cpu = bar.findChild<QLabel*>("cpuTemperLabel");
  EXPECT_EQ(cpu->toolTip(), "CPU温度 46.0");
  EXPECT_EQ(cpu->accessibleName(), "CPU温度 46.0 °C");
}

// A new value in a cell, at every loop tick, must not lay out the whole window again: only
// a change of the bar's own size hint (a longer mode name) reaches its parent.
TEST_F(BottomBarTest, NewValuesDoNotLayOutTheWindowAgain) {
  Fan& fan = Global::instance().fan;
  fan.cpuTemp = 45;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* bar = new BottomBar(&window);
  column->addWidget(new QWidget(&window), 1);
  column->addWidget(bar);
  window.resize(840, 200);
  window.show();
  settle();

  struct LayoutCount : QObject {
    int requests = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::LayoutRequest) ++requests;
      return false;
    }
  } count;
  window.installEventFilter(&count);
  const auto* cpu = bar->findChild<QLabel*>("cpuTemperLabel");
  const QRect before = cpu->geometry();

  for (double t : {46.5, 47.25, 100.125}) {
    fan.cpuTemp = t;
    eventBus.fire(UpdateBottomBarEvent());
    settle();
  }
  EXPECT_EQ(count.requests, 0);
  EXPECT_EQ(cpu->text(), "CPU温度 100.125");
  EXPECT_EQ(cpu->geometry(), before);

  // A mode name of another length changes what the bar asks for: the window lays out again,
  // and the bar still spans it with the cells sharing what the mode name leaves.
  fan.mode = 1;
  fan.version = 2;
  fan.lastMode = 4;
  eventBus.fire(UpdateBottomBarEvent());
  settle();
  EXPECT_GT(count.requests, 0);
  EXPECT_EQ(bar->width(),
            window.width() - column->contentsMargins().left() - column->contentsMargins().right());
  const auto* mode = bar->findChild<QLabel*>("modeNameLabel");
  EXPECT_EQ(mode->text(), "自动模式");
  EXPECT_GE(mode->width(), mode->sizeHint().width());
  EXPECT_LT(cpu->geometry().right(), mode->geometry().left());
}
