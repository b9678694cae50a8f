// The temperature setting opened in its advanced view on a new-protocol cooler, shared by
// the tests of typed and of keyed curve points.
#pragma once

#include "screens/temperature_setting.h"
#include "screens_fixture.h"

#include <QComboBox>
#include <QTest>

namespace polarune::app {

class AdvancedViewTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    global.fan.version = 3;
    global.config.isAdvanced = true;
  }
  TemperatureSetting* open(int kind, int scheme) {
    global.config.modeIndex = kind;
    global.config.schemeIndex = scheme;
    return screen = show(new TemperatureSetting);
  }
  CurvePointRow* points() { return screen->advancedView()->points(); }
  void chooseScheme(int scheme) {
    QComboBox* box = points()->schemeBox();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < scheme; ++i) {
      QTest::keyClick(box, Qt::Key_Down);
    }
  }
  // The y of chart point i of the curve series.
  double chartY(int i) {
    return screen->advancedView()->chart()->description().series.value(0).points.value(i).y();
  }

  TemperatureSetting* screen = nullptr;
};

}  // namespace polarune::app
