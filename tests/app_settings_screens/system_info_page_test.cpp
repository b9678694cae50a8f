// The system info page: the model name and firmware version by device generation.
#include "screens/system_info_page.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "settings_fixture.h"

#include <QLabel>

namespace polarune::app {
namespace {

class SystemInfoPageTest : public SettingsScreensTest {};

// The two firmware numbers differ within each case, so the label shows which one was read: with
// 2.0 and 1.7, version 4 gives "2.0" and version 6 gives "1.7". Versions 0, 1, 2 and 8 give "1.0"
// whatever the numbers are, and 0 and 8 have no model name.
TEST_F(SystemInfoPageTest, ModelAndFirmwareByGeneration) {
  const struct {
    int version;
    std::optional<double> firmware1;
    std::optional<double> firmware2;
    const char* model;
    const char* firmware;
  } cases[] = {
      {0, 2.0, 1.7, "", "1.0"},           {1, 2.0, 1.7, "Velmora1代", "1.0"},
      {2, 2.0, 1.7, "Velmora2代", "1.0"}, {4, 2.0, 1.7, "Quenhal", "2.0"},
      {5, 1.7, 2.0, "Quenhal", "1.7"},    {6, 2.0, 1.7, "Drisket", "1.7"},
      {7, 2.0, 3.0, "Drisket", "3.0"},    {8, 2.0, 1.7, "", "1.0"},
  };
  for (const auto& c : cases) {
    Fan& fan = Global::instance().fan;
    fan.version = c.version;
    fan.firmwareVersion1 = c.firmware1;
    fan.firmwareVersion2 = c.firmware2;
    // Built anew for each case after the fan is set, since the labels are checked straight after
    // construction and the page is not shown.
    SystemInfoPage page;
    EXPECT_EQ(child<QLabel>(&page, "hardwareModelLabel")->text(), QString::fromUtf8(c.model))
        << c.version;
    EXPECT_EQ(child<QLabel>(&page, "firmwareVersionLabel")->text(), c.firmware) << c.version;
  }
}

TEST_F(SystemInfoPageTest, ModelNameGoesThroughTheTranslation) {
  // The Chinese model name is itself the lookup key. Version 2 yields "Velmora2代", which the table
  // turns into "Velmora Gen 2"; table and language are set before the page is built.
  MyLocalizations::instance().setTable("en", {{"Velmora2代", "Velmora Gen 2"}});
  Global::instance().config.langCode = "en";
  Global::instance().fan.version = 2;
  SystemInfoPage page;
  EXPECT_EQ(child<QLabel>(&page, "hardwareModelLabel")->text(), "Velmora Gen 2");
}

}  // namespace
}  // namespace polarune::app
