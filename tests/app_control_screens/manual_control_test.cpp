// The manual control tab: reading and switching the three mode blocks, the parameter areas,
// the field rules and the simple/advanced switch.
#include "screens/manual_control.h"

#include "common/events.h"
#include "common/my_localizations.h"
#include "components/applied_mark.h"
#include "control/applied_watch.h"
#include "protocol/frame_handler.h"
#include "screens_fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace polarune::app {
namespace {

constexpr const char* kRows[] = {"docModeRow", "entertainmentModeRow", "expertModeRow"};

class ManualControlTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    screen = show(new ManualControl);
  }
  QWidget* row(int mode) { return child<QWidget>(screen, kRows[mode]); }
  MyTextField* field(int mode, const char* name) { return child<MyTextField>(row(mode), name); }
  QComboBox* combo(int mode, const char* name) { return child<QComboBox>(row(mode), name); }
  void press(int mode, const char* button) { child<QPushButton>(row(mode), button)->click(); }
  // Chooses the item holding `key` as a user does, with the keyboard.
  static void choose(QComboBox* box, int key) {
    const int target = box->findData(key);
    ASSERT_GE(target, 0);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < target; ++i) {
      QTest::keyClick(box, Qt::Key_Down);
    }
  }

  ManualControl* screen = nullptr;
};

TEST_F(ManualControlTest, ReadAndSwitchSendTheirModesCommands) {
  struct Case {
    int mode;
    const char* read;
    const char* switchPrefix;
  };
  for (const Case& c :
       {Case{0, "810000", "810003"}, Case{1, "820000", "820003"}, Case{2, "830000", "830003"}}) {
    SCOPED_TRACE(c.mode);
    global.fan.lastMode = 4;
    press(c.mode, "readButton");
    EXPECT_EQ(sent(), std::vector<std::string>{c.read});
    EXPECT_EQ(global.fan.lastMode, 4);
    press(c.mode, "switchButton");
    const std::vector<std::string> switched = sent();
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0].size(), 40u);
    EXPECT_EQ(switched[0].substr(0, 6), c.switchPrefix);
    EXPECT_EQ(global.fan.lastMode, c.mode);
  }
}

TEST_F(ManualControlTest, EntertainmentSwitchWithStartValuesSendsTheExactBlock) {
  press(1, "switchButton");
  EXPECT_EQ(sent(), std::vector<std::string>{"8200030100020000000002000000000000000000"});
  EXPECT_EQ(global.fan.lastMode, 1);
}

TEST_F(ManualControlTest, EditsGoIntoTheRecordAndTheSwitchCommand) {
  enter(field(2, "coolValueField"), "12");
  enter(field(2, "waterParamField"), "30");
  enter(field(2, "fanParamField"), "-5");
  EXPECT_EQ(global.expertAlgorithm.coolValue, 12);
  EXPECT_EQ(global.expertAlgorithm.waterParam, 30);
  EXPECT_EQ(global.expertAlgorithm.fanParam, -5);
  // Other rows keep theirs.
  EXPECT_EQ(global.docAlgorithm.coolValue, 0);
  press(2, "switchButton");
  const std::vector<std::string> switched = sent();
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0], "830003" + global.expertAlgorithm.toHex());
  EXPECT_EQ(switched[0].substr(6, 4), "010c");  // kind 1, cooling value 12
}

TEST_F(ManualControlTest, TextThatIsNotAWholeNumberKeepsTheLastValidValue) {
  MyTextField* cool = field(0, "coolValueField");
  // Every edit that reads as a whole number is taken at once, so typing "1.5" takes the "1".
  struct Case {
    const char* text;
    int kept;
    const char* shown;  // after leaving the field
  };
  for (const Case& c : {Case{"", 12, "12"}, Case{"-", 12, "12"}, Case{"abc", 12, "12"},
                        Case{"1.5", 1, "1"}, Case{"4e1", 4, "4"},
                        Case{"99999999999", 999999999, "999999999"}, Case{" +7 ", 7, " +7 "}}) {
    SCOPED_TRACE(c.text);
    enter(cool, "12");
    enter(cool, c.text);
    EXPECT_EQ(global.docAlgorithm.coolValue, c.kept);
    // A text that was not taken does not linger: the field shows what the record kept.
    EXPECT_EQ(cool->text(), c.shown);
  }
}

TEST_F(ManualControlTest, SimpleVersionWithALinearRecordShowsTheThreeLinearFields) {
  global.docAlgorithm.waterAlgorithm = 1;  // linear, as read from a cooler
  global.docAlgorithm.waterMax = 80;
  global.docAlgorithm.waterParam = 300;
  global.docAlgorithm.waterMin = 20;
  eventBus.fire(FanDataReadEvent());
  // The selector offers only power and shows it, but the area is the linear one.
  EXPECT_EQ(combo(0, "waterAlgorithmComboBox")->count(), 1);
  EXPECT_EQ(combo(0, "waterAlgorithmComboBox")->currentData().toInt(), 2);
  EXPECT_TRUE(field(0, "waterMaxField")->isVisible());
  EXPECT_TRUE(field(0, "waterMinField")->isVisible());
  EXPECT_EQ(field(0, "waterMaxField")->text(), "80");
  EXPECT_EQ(field(0, "waterParamField")->text(), "300");
  EXPECT_EQ(field(0, "waterMinField")->text(), "20");
  EXPECT_FALSE(field(0, "waterParamField")->findChild<QLabel*>("myTextFieldLabel")->isVisible());
  // The fan and the other rows keep the single parameter field.
  EXPECT_FALSE(field(0, "fanMaxField")->isVisible());
  EXPECT_FALSE(field(1, "waterMaxField")->isVisible());
  EXPECT_TRUE(field(1, "waterParamField")->findChild<QLabel*>("myTextFieldLabel")->isVisible());
  // "切换" sends algorithm 1 unchanged: maximum, minimum, parameter high byte first.
  press(0, "switchButton");
  EXPECT_EQ(sent(), std::vector<std::string>{"8100030100"
                                             "01"
                                             "50"
                                             "14"
                                             "012c"
                                             "02"
                                             "000000000000000000"});
}

TEST_F(ManualControlTest, AdvancedVersionOffersAllAlgorithmsAndLinearShowsItsFieldsAtOnce) {
  global.user = User{};
  global.user->control = 1;
  child<QPushButton>(screen, "versionSwitchButton")->click();
  EXPECT_TRUE(global.config.manualControlIsAdvanced);
  QComboBox* water = combo(1, "waterAlgorithmComboBox");
  ASSERT_EQ(water->count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(water->itemData(i).toInt(), i + 1);
  }
  choose(water, 1);
  EXPECT_EQ(global.entertainmentAlgorithm.waterAlgorithm, 1);
  EXPECT_TRUE(field(1, "waterMaxField")->isVisible());
  EXPECT_TRUE(field(1, "waterMinField")->isVisible());
  choose(combo(1, "kindComboBox"), 3);
  EXPECT_EQ(global.entertainmentAlgorithm.controlKind, 3);
  // Back to the simple version: the record keeps linear, the selector falls back to power.
  child<QPushButton>(screen, "versionSwitchButton")->click();
  EXPECT_FALSE(global.config.manualControlIsAdvanced);
  EXPECT_EQ(water->currentData().toInt(), 2);
  EXPECT_EQ(global.entertainmentAlgorithm.waterAlgorithm, 1);
  EXPECT_EQ(screen->_tryAlgorihmValue(1), 2);
  EXPECT_EQ(screen->_tryAlgorihmValue(2), 2);
}

TEST_F(ManualControlTest, VersionSwitchChecksTheHeldUserAndShowsItsNoticesInTheLanguage) {
  useEnglish({{"请先登录！", "Please log in first!"},
              {"当前用户没有高级权限，请联系卖家！", "No advanced permission."}});
  struct Case {
    std::optional<long long> control;  // nullopt: nobody logged in
    bool loggedIn;
    const char* notice;
  };
  for (const Case& c :
       {Case{std::nullopt, false, "Please log in first!"}, Case{0, true, "No advanced permission."},
        Case{std::nullopt, true, "No advanced permission."}}) {
    SCOPED_TRACE(c.notice);
    DialogSeam::clearShown();
    global.user.reset();
    if (c.loggedIn) {
      global.user = User{};
      global.user->control = c.control;
    }
    child<QPushButton>(screen, "versionSwitchButton")->click();
    EXPECT_EQ(notices(), std::vector<QString>{QString::fromUtf8(c.notice)});
    EXPECT_FALSE(global.config.manualControlIsAdvanced);
  }
  EXPECT_FALSE(storedConfig());
  // Permitted: switched and stored, with no device connected and no server asked.
  global.user->control = 1;
  child<QPushButton>(screen, "versionSwitchButton")->click();
  ASSERT_TRUE(storedConfig());
  EXPECT_EQ((*storedConfig())["manualControlIsAdvanced"], true);
  child<QPushButton>(screen, "versionSwitchButton")->click();
  EXPECT_EQ((*storedConfig())["manualControlIsAdvanced"], false);
}

// The advanced view belongs to a user with the permission: a logout closes it, also while
// another tab is shown, and the record keeps the simple view.
TEST_F(ManualControlTest, LogoutClosesTheAdvancedViewEvenWhileHidden) {
  global.user = User{};
  global.user->control = 1;
  child<QPushButton>(screen, "versionSwitchButton")->click();
  ASSERT_TRUE(global.config.manualControlIsAdvanced);
  const QString simpleText = app::tr("切换至高级版");
  screen->hide();
  // Logging in again with the permission changes nothing.
  eventBus.fire(LoginOrLogoutEvent{});
  EXPECT_TRUE(global.config.manualControlIsAdvanced);

  global.user.reset();
  eventBus.fire(LoginOrLogoutEvent{});
  EXPECT_FALSE(global.config.manualControlIsAdvanced);
  ASSERT_TRUE(storedConfig());
  EXPECT_EQ((*storedConfig())["manualControlIsAdvanced"], false);
  screen->show();
  EXPECT_EQ(child<QPushButton>(screen, "versionSwitchButton")->text(), simpleText);
}

TEST_F(ManualControlTest, ReadAnswerRedrawsAllRowsWhileShownAndOpeningShowsWhatCameMeanwhile) {
  enter(field(0, "coolValueField"), "9");  // an unsent edit in another row stays
  global.expertAlgorithm.coolValue = 33;
  global.expertAlgorithm.fanAlgorithm = 1;
  global.expertAlgorithm.fanMax = 90;
  eventBus.fire(FanDataReadEvent());
  EXPECT_EQ(field(2, "coolValueField")->text(), "33");
  EXPECT_EQ(field(2, "fanMaxField")->text(), "90");
  EXPECT_TRUE(field(2, "fanMaxField")->isVisible());
  EXPECT_EQ(field(0, "coolValueField")->text(), "9");

  // Hidden (another tab): not redrawn; shown again: the records' values.
  screen->hide();
  global.docAlgorithm.coolValue = 44;
  eventBus.fire(FanDataReadEvent());
  EXPECT_EQ(field(0, "coolValueField")->text(), "9");
  screen->show();
  EXPECT_EQ(field(0, "coolValueField")->text(), "44");
}

TEST_F(ManualControlTest, KindOutsideTheListShowsNoChoiceAndIsSentUnchanged) {
  global.docAlgorithm.controlKind = 7;
  eventBus.fire(FanDataReadEvent());
  EXPECT_EQ(combo(0, "kindComboBox")->currentIndex(), -1);
  press(0, "switchButton");
  const std::vector<std::string> switched = sent();
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0].substr(6, 2), "07");
}

// The marks beside "切换": what the bridge answered, then what the cooler read back.
class ManualControlAppliedTest : public ManualControlTest {
 protected:
  void SetUp() override {
    AppliedWatch::instance().setClock([this] { return now; });
    AppliedWatch::instance().start();
    ManualControlTest::SetUp();
  }
  void TearDown() override {
    AppliedWatch::instance().stop();
    AppliedWatch::instance().setClock(nullptr);
    ManualControlTest::TearDown();
  }
  AppliedMark* mark(int mode) { return child<AppliedMark>(row(mode), "appliedMark"); }
  // The cooler's answer to a read of `mode`: the block it holds.
  void answerRead(int mode, const Algorithm& held) {
    std::vector<int> frame = {0x81 + mode, 0, 0};
    const std::string hex = held.toHex();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      frame.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    int frames = 1;
    FrameHandler::handle(frame, frames);
  }

  AppliedWatch::Millis now{50000};
};

TEST_F(ManualControlAppliedTest, MarksShowWhatTheCoolerTook) {
  writeCommand = [](const std::string& hex) { return hex.rfind("820003", 0) != 0; };
  for (int mode = 0; mode < 3; ++mode) {
    EXPECT_EQ(mark(mode)->stateName(), "none");
    EXPECT_TRUE(mark(mode)->toolTip().isEmpty());
  }
  enter(field(2, "coolValueField"), "30");
  for (int mode = 0; mode < 3; ++mode) press(mode, "switchButton");
  for (int mode = 0; mode < 3; ++mode) EXPECT_EQ(mark(mode)->stateName(), "pending");
  EXPECT_EQ(mark(0)->toolTip(), app::tr("已发送，等待设备应答"));
  sent();
  deliverReplies();
  // Each answered write is read back once; the refused one is neither read nor sent again.
  EXPECT_EQ(sent(), (std::vector<std::string>{"810000", "830000"}));
  EXPECT_EQ(mark(0)->stateName(), "written");
  EXPECT_EQ(mark(1)->stateName(), "failed");
  EXPECT_EQ(mark(1)->toolTip(), app::tr("写入失败，未重试"));

  Algorithm clamped = global.expertAlgorithm;
  clamped.coolValue = 25;
  answerRead(0, global.docAlgorithm);
  answerRead(2, clamped);
  EXPECT_EQ(mark(0)->stateName(), "confirmed");
  EXPECT_EQ(mark(2)->stateName(), "mismatch");
  // The tooltip names what the cooler holds, and the row shows it.
  EXPECT_TRUE(mark(2)->toolTip().contains(app::tr("制冷值") + " 25"))
      << mark(2)->toolTip().toStdString();
  EXPECT_EQ(field(2, "coolValueField")->text(), "25");

  // Again, and the cooler never answers the read.
  press(0, "switchButton");
  deliverReplies();
  now += AppliedWatch::Millis(4900);
  AppliedWatch::instance().poll();
  EXPECT_EQ(mark(0)->stateName(), "written");
  now += AppliedWatch::Millis(100);
  AppliedWatch::instance().poll();
  EXPECT_EQ(mark(0)->stateName(), "timed-out");
  EXPECT_EQ(mark(0)->toolTip(), app::tr("设备未及时确认"));
  EXPECT_EQ(mark(1)->stateName(), "failed");
}

}  // namespace
}  // namespace polarune::app
