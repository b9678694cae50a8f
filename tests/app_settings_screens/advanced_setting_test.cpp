// The advanced settings tab: the choices and what they store and announce, the auto-connect
// switch and the factory reset entry.
#include "screens/advanced_setting.h"
#include "appearance/appearance_setting.h"
#include "common/global.h"
#include "common/storage_manager.h"
#include "components/colour_scheme.h"
#include "components/dialogs.h"
#include "components/interface_fonts.h"
#include "components/palette_roles.h"
#include "scripting/scripting_settings.h"
#include "settings_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

namespace polarune::app {
namespace {

class AdvancedSettingTest : public SettingsScreensTest {
 protected:
  AdvancedSetting* openSettings() {
    auto* page = new AdvancedSetting(window.get());
    page->resize(window->size());
    showWindow();
    return page;
  }
  // Opens a fold-out and taps one of its items as a user does.
  void choose(AdvancedSetting* page, const char* tile, const char* item) {
    press(child<QPushButton>(page, tile));
    auto* button = child<QRadioButton>(page, item);
    ASSERT_TRUE(button->isVisible()) << item;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
  }
};

// An assets folder holding the shipped font under `name`; its fonts folder's path.
QString assetsWithShippedFont(const QTemporaryDir& assets, const QString& name) {
  if (!assets.isValid() || !QDir(assets.path()).mkpath("assets/fonts")) return {};
  const QString fonts = assets.path() + "/assets/fonts/";
  if (!QFile::copy(POLARUNE_APP_SOURCE_DIR "/assets/fonts/ZCOOLKuaiLe-Regular.woff",
                   fonts + name)) {
    return {};
  }
  return fonts;
}

// The shipped font is registered from the assets folder (its ending matched in any case,
// other files beside it left alone) and the settings' key "kuaile" reaches its family.
TEST(AppFonts, TheShippedFontIsRegisteredUnderItsKey) {
  QTemporaryDir assets;
  const QString fonts = assetsWithShippedFont(assets, "KUAILE.WOFF");
  ASSERT_FALSE(fonts.isEmpty());
  QFile notes(fonts + "notes.ttf.txt");
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("not a font");
  notes.close();

  registerAppFonts(assets.path().toStdString());
  EXPECT_EQ(QFont::substitute("kuaile").compare("ZCOOL KuaiLe", Qt::CaseInsensitive), 0)
      << QFont::substitute("kuaile").toStdString();
  EXPECT_TRUE(QFontDatabase::families().contains("ZCOOL KuaiLe"));
}

// The family each part of `text` is drawn in, with the interface's family list.
QString drawnIn(const QStringList& families, const QString& text) {
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(16);
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList drawn;
  for (const QGlyphRun& run : layout.glyphRuns()) drawn << run.rawFont().familyName();
  return drawn.join(',');
}

// The whole interface draws in the chosen font, named by its settings key, Latin and Chinese
// alike (the key's family used to come after the Latin and Chinese faces, so it was never
// seen). By default Latin text is in DejaVu Sans and the program's Chinese texts in the
// build's cut of WenQuanYi Micro Hei; other Chinese characters still come from the full face.
TEST(AppFonts, TheInterfaceDrawsInTheChosenFamily) {
  QTemporaryDir assets;
  const QString fonts = assetsWithShippedFont(assets, "ZCOOLKuaiLe-Regular.woff");
  ASSERT_FALSE(fonts.isEmpty());
  const bool cut = QFile::copy(POLARUNE_UI_HAN_FONT, fonts + "PolaruneUIHan.ttf");
  registerAppFonts(assets.path().toStdString());
  const QString han = cut ? "Polarune UI Han" : "WenQuanYi Micro Hei";

  const struct {
    const char* chosen;
    const char* text;
    QString drawn;
  } cases[] = {
      {"", "CPU", "DejaVu Sans"},
      {"", "蓝牙连接", han},
      {"", "麒麟", "WenQuanYi Micro Hei"},
      {"kuaile", "CPU", "ZCOOL KuaiLe"},
      {"kuaile", "蓝牙连接", "ZCOOL KuaiLe"},
  };
  for (const auto& c : cases) {
    // Qt keeps a substitute's family in lower case.
    EXPECT_EQ(
        drawnIn(interfaceFamilies(c.chosen), QString::fromUtf8(c.text)).toLower().toStdString(),
        c.drawn.toLower().toStdString())
        << "chosen \"" << c.chosen << "\", text " << c.text;
  }
}

TEST_F(AdvancedSettingTest, EnglishSelectsTheSecondItemAndTheRowNamesIt) {
  AdvancedSetting* page = openSettings();
  EXPECT_EQ(child<QLabel>(page, "langTileTrailingLabel")->text(), "中文");
  choose(page, "langTile", "langItem1");
  EXPECT_FALSE(child<QRadioButton>(page, "langItem0")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(page, "langItem1")->isChecked());
  // Each language keeps its own name in the list; the row names the one in use.
  EXPECT_EQ(child<QRadioButton>(page, "langItem0")->text(), "中文");
  EXPECT_EQ(child<QRadioButton>(page, "langItem1")->text(), "English");
  EXPECT_EQ(child<QLabel>(page, "langTileTrailingLabel")->text(), "English");
  EXPECT_EQ(Global::instance().config.langCode, "en");
  EXPECT_EQ(eventsSeen("LangChangeEvent"), 1);
  EXPECT_EQ((*storedJson("KConfig"))["langCode"], "en");
}

TEST_F(AdvancedSettingTest, StoredLanguageSelectsItsItem) {
  const struct {
    const char* code;
    bool first;
    bool second;
  } cases[] = {{"zh", true, false}, {"en", false, true}, {"fr", false, false}};
  for (const auto& c : cases) {
    Global::instance().config.langCode = c.code;
    AdvancedSetting page;
    EXPECT_EQ(child<QRadioButton>(&page, "langItem0")->isChecked(), c.first) << c.code;
    EXPECT_EQ(child<QRadioButton>(&page, "langItem1")->isChecked(), c.second) << c.code;
  }
}

TEST_F(AdvancedSettingTest, FontChoiceIsStoredAnnouncedAndNeedsARestart) {
  AdvancedSetting* page = openSettings();
  choose(page, "fontTile", "fontItem1");
  EXPECT_EQ(Global::instance().config.fontCode, "kuaile");
  EXPECT_EQ((*storedJson("KConfig"))["fontCode"], "kuaile");
  EXPECT_EQ(eventsSeen("FontChangeEvent"), 1);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0], "重启软件生效");
  EXPECT_TRUE(child<QRadioButton>(page, "fontItem1")->isChecked());

  QTest::mouseClick(child<QRadioButton>(page, "fontItem0"), Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_EQ((*storedJson("KConfig"))["fontCode"], "");
  EXPECT_TRUE(child<QRadioButton>(page, "fontItem0")->isChecked());
  EXPECT_FALSE(child<QRadioButton>(page, "fontItem1")->isChecked());
  EXPECT_EQ(child<QLabel>(page, "fontTileTrailingLabel")->text(), "默认");
}

TEST_F(AdvancedSettingTest, AutoConnectSwitchIsStoredAtOnce) {
  Global::instance().config.blueAutoConnectName = "Cooler-7";
  AdvancedSetting* page = openSettings();
  auto* toggle = child<ToggleSwitch>(page, "autoConnectSwitch");
  EXPECT_TRUE(toggle->isChecked());
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_EQ((*storedJson("KConfig"))["blueAutoConnect"], false);
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ((*storedJson("KConfig"))["blueAutoConnect"], true);
}

// Scripts may change the cooler only once the user allows it; the switch is stored at once,
// beside the synced settings record and not in it.
TEST_F(AdvancedSettingTest, ScriptingSwitchIsOffByDefaultAndStoredOutsideTheRecord) {
  AdvancedSetting* page = openSettings();
  auto* toggle = child<ToggleSwitch>(page, "scriptingSwitch");
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_FALSE(scriptControlAllowed());
  const auto record = storedJson("KConfig");
  for (const auto& [press, allowed] : {std::pair{1, true}, std::pair{2, false}}) {
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->isChecked(), allowed) << press;
    EXPECT_EQ(scriptControlAllowed(), allowed) << press;
    EXPECT_EQ(StorageManager::sharedPreferences()->getString("scripting/allowControl"),
              allowed ? "1" : "0")
        << press;
  }
  EXPECT_EQ(storedJson("KConfig"), record);
}

TEST_F(AdvancedSettingTest, FactoryResetOnlyFromVersionOneAndOnlyWhenConfirmed) {
  AdvancedSetting* page = openSettings();
  EXPECT_FALSE(child<QPushButton>(page, "factoryResetTile")->isVisible());

  Global::instance().fan.version = 1;
  eventBus.fire(DeviceVerChangeEvent{});
  ASSERT_TRUE(child<QPushButton>(page, "factoryResetTile")->isVisible());

  const struct {
    DialogSeam::Reply reply;
    std::vector<std::string> sent;
  } cases[] = {{DialogSeam::Reply::Cancel, {}}, {DialogSeam::Reply::Confirm, {"a20001"}}};
  for (const auto& c : cases) {
    DialogSeam::setPresetReply(c.reply);
    DialogSeam::clearShown();
    press(child<QPushButton>(page, "factoryResetTile"));
    deliverReplies();
    EXPECT_EQ(sent(), c.sent);
    ASSERT_EQ(DialogSeam::shown().size(), 1u);
    EXPECT_EQ(DialogSeam::shown()[0].message, "你确认恢复出厂设置?");
  }
}

// How many pixels of the page show exactly `colour`.
int pixelsOf(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
  }
  return n;
}

// The appearance row switches the whole page at once: the window, the drawn icons and the
// switches take the dark roles, and the light ones come back; the choice is stored.
TEST_F(AdvancedSettingTest, AppearanceChoiceRepaintsThePageInTheSchemesRoles) {
  AdvancedSetting* page = openSettings();
  auto* combo = child<QComboBox>(page, "appearanceCombo");
  EXPECT_EQ(combo->currentIndex(), 0);
  const auto choose = [&](int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  };
  const auto role = [](const char* name, palette::Scheme scheme) {
    return *palette::roleColour(name, scheme);
  };
  using palette::Scheme;
  choose(2);
  EXPECT_EQ(appearanceSetting(), Appearance::Dark);
  EXPECT_EQ(StorageManager::sharedPreferences()->getString("appearance/mode"), "dark");
  QImage dark = page->grab().toImage();
  EXPECT_GT(pixelsOf(dark, role("window", Scheme::Dark)), 50);
  EXPECT_GT(pixelsOf(dark, role("iconInk", Scheme::Dark)), 50);
  EXPECT_EQ(pixelsOf(dark, role("iconInk", Scheme::Light)), 0);
  EXPECT_GT(pixelsOf(dark, role("switchTrackOff", Scheme::Dark)), 50);
  EXPECT_GT(pixelsOf(dark, role("text", Scheme::Dark)), 50);

  choose(1);
  EXPECT_EQ(appearanceSetting(), Appearance::Light);
  const QImage light = page->grab().toImage();
  EXPECT_GT(pixelsOf(light, role("window", Scheme::Light)), 50);
  EXPECT_EQ(pixelsOf(light, role("window", Scheme::Dark)), 0);
  EXPECT_GT(pixelsOf(light, role("iconInk", Scheme::Light)), 50);
  EXPECT_EQ(pixelsOf(light, role("iconInk", Scheme::Dark)), 0);
  EXPECT_GT(pixelsOf(light, role("switchTrackOff", Scheme::Light)), 50);
  choose(0);
  EXPECT_EQ(appearanceSetting(), Appearance::System);
  EXPECT_EQ(ColourScheme::instance().scheme(), Scheme::Light);
}

}  // namespace
}  // namespace polarune::app
