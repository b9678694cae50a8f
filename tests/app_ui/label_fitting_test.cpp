// English words are longer than the Chinese texts the fixed boxes were sized for: labels
// must fit their boxes in English and look as before in Chinese.

#include "components/chart_common.h"
#include "components/line_chart.h"
#include "components/radio_button.h"
#include "screens/temperature_line_chart.h"
#include "ui_fixture.h"

#include <QFontMetricsF>

using namespace polarune::app;

namespace {

class LabelFittingTest : public UiTest {};

TEST_F(LabelFittingTest, SelectorLabelsShrinkThenElideWithTheWholeTextInTheTooltip) {
  const QString longest = "Temperature difference control by curve";
  struct Case {
    const char* name;
    QStringList labels;
    bool sameSize;  // every item keeps the 18 px look
  };
  const Case cases[] = {
      {"Chinese", {"温差控制", "温度控制", "功率控制"}, true},
      {"English", {"Temp diff control", "Temp control", "Power control"}, false},
      {"too long for the floor", {longest, "Temp control", "Power control"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RadioButton r(c.labels, 0, nullptr);
    for (int i = 0; i < c.labels.size(); ++i) {
      QPushButton* b = r.itemButton(i);
      b->ensurePolished();
      const int px = b->font().pixelSize();
      EXPECT_GE(px, RadioButton::kMinFontPixels);
      EXPECT_LE(px, RadioButton::kFontPixels);
      if (c.sameSize) {
        EXPECT_EQ(px, RadioButton::kFontPixels) << i;
      }
      // What is drawn fits inside the item.
      EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()),
                b->width() - RadioButton::kTextPadding)
          << b->text().toStdString();
      if (b->text() == c.labels[i]) {
        EXPECT_TRUE(b->toolTip().isEmpty());
      } else {
        EXPECT_EQ(px, RadioButton::kMinFontPixels);
        EXPECT_TRUE(b->text().endsWith(QChar(0x2026))) << b->text().toStdString();
        EXPECT_EQ(b->toolTip(), c.labels[i]);
      }
    }
  }
  // The fitted size survives selecting another item (which restyles every item).
  RadioButton r({"Temp diff control", "Temp control", "Power control"}, 0, nullptr);
  r.itemButton(0)->ensurePolished();
  const int fitted = r.itemButton(0)->font().pixelSize();
  r.itemButton(1)->click();
  r.itemButton(0)->ensurePolished();
  EXPECT_EQ(r.itemButton(0)->font().pixelSize(), fitted);
  EXPECT_EQ(r.items()[1].isSelected, true);
}

// The temperature chart's right labels ("电脑温度" at 0, "设定温度" at 15) and its left axis
// name must lie inside the widget in both languages. The bands are narrow; labels may use
// the chart's margins, but nothing may be cut at the widget's edge.
TEST_F(LabelFittingTest, ChartBandsHoldTheirWidestLabel) {
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "Chinese");
    if (english) {
      useEnglish({{"电脑温度", "CPU temp"},
                  {"设定温度", "Target temp"},
                  {"冷凌板", "Plate"},
                  {"温度", "temp"}});
    }
    TemperatureLineChart chart(std::make_shared<std::vector<int>>(
                                   std::vector<int>{20, 22, 24, 26, 28, 30, 32, 34, 36, 38}),
                               chart::defaultCpuTempers());
    chart.resize(840, 300);
    const chart::Description d = chart.description();
    const chart::Layout l = chart.currentLayout();
    QFont f = chart.font();
    QStringList families = f.families();
    if (families.isEmpty()) families << f.family();
    f.setFamilies(QStringList{"DejaVu Sans"} + families);
    f.setPixelSize(12);
    const QFontMetricsF fm(f);
    for (int v : chart::labelSteps(d.y)) {
      for (const QString& line : d.rightLabel(v).split('\n')) {
        EXPECT_LE(l.plot.right() + 6 + fm.horizontalAdvance(line), chart.width())
            << line.toStdString();
      }
      for (const QString& line : d.leftLabel(v).split('\n')) {
        EXPECT_GE(l.plot.left() - 6 - fm.horizontalAdvance(line), 0) << line.toStdString();
      }
    }
    if (!english) {
      // Texts that fit keep the bands the chart was designed with.
      EXPECT_EQ(l.plot, chart::layoutFor(d, chart.rect()).plot);
    }
  }
}

}  // namespace
