// The temperature setting tab: opening, the kind selector by version, the simple view and
// "应用" on an old-protocol cooler, and the switch between the two views.
#include "screens/temperature_setting.h"

#include "common/events.h"
#include "common/my_localizations.h"
#include "common/request.h"
#include "components/applied_mark.h"
#include "control/applied_watch.h"
#include "loopback_server.h"
#include "protocol/device_commands.h"
#include "protocol/frame_handler.h"
#include "screens_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace polarune::app {
namespace {

using Simple = TemperatureSettingSimpleView;

// The helpers act on the screen opened last, so a test calls open() before any of them. A test
// that opens several screens deletes each one before the next.
class TemperatureSettingTest : public ScreensTest {
 protected:
  TemperatureSetting* open() { return screen = show(new TemperatureSetting); }
  MyTextField* range(Simple::Field f) { return screen->simpleView()->field(f); }
  void pressVersionSwitch() { child<QPushButton>(screen, "versionSwitchButton")->click(); }
  void pressApply() { child<QPushButton>(screen, "applyButton")->click(); }
  // A hidden selector counts as 0 buttons whatever items it holds, so a case can state both
  // "hidden" and "how many" in one number.
  int kindButtons() {
    return screen->kindSelector()->isVisible() ? screen->kindSelector()->items().size() : 0;
  }

  // Set by open(). After a test deletes the screen this dangles until the next open().
  TemperatureSetting* screen = nullptr;
};

// Versions 0 and 1 get no selector, 2 gets two kinds, 3 and a higher one such as 7 get three. The
// last case shows that the simple view hides it even on version 3.
TEST_F(TemperatureSettingTest, KindSelectorFollowsTheVersion) {
  struct Case {
    int version;
    bool advanced;
    int buttons;
  };
  for (const Case& c : {Case{0, true, 0}, Case{1, true, 0}, Case{2, true, 2}, Case{3, true, 3},
                        Case{7, true, 3}, Case{3, false, 0}}) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " advanced " << c.advanced);
    global.fan.version = c.version;
    global.config.isAdvanced = c.advanced;
    // -1 is the simple view's value, so switch and kind agree in each case.
    global.config.modeIndex = c.advanced ? 0 : -1;
    open();
    EXPECT_EQ(kindButtons(), c.buttons);
    delete screen;
  }
}

// The screen does not watch the version field: it is the event that makes it rebuild the selector.
// The check follows at once, without running the event loop, so the redraw must happen inside
// fire().
TEST_F(TemperatureSettingTest, DeviceVersionChangeRedrawsTheSelectorWhileShown) {
  global.fan.version = 2;
  global.config.isAdvanced = true;
  open();
  EXPECT_EQ(kindButtons(), 2);
  global.fan.version = 3;
  eventBus.fire(DeviceVerChangeEvent());
  EXPECT_EQ(kindButtons(), 3);
  // Index 2 is the power kind, which exists only since the change to version 3. Asserted because
  // the next line calls through the pointer.
  ASSERT_NE(screen->kindSelector()->itemButton(2), nullptr);
  screen->kindSelector()->itemButton(2)->click();
  EXPECT_EQ(screen->controlKind(), 2);
  EXPECT_EQ(global.config.modeIndex, 0);  // nothing stored before "应用"
  EXPECT_EQ(screen->advancedView()->chart()->objectName(), "powerLineChart");
}

// Version 0 overrules a stored advanced setting: opening puts the kind to -1 both on the screen
// and in the settings in memory.
TEST_F(TemperatureSettingTest, OldProtocolCoolerOpensInTheSimpleViewWithItsRanges) {
  global.fan.version = 0;
  global.config.isAdvanced = true;
  global.config.modeIndex = 1;
  global.config.docModeDifference = 2;
  open();
  EXPECT_EQ(screen->controlKind(), -1);
  EXPECT_EQ(global.config.modeIndex, -1);
  EXPECT_TRUE(screen->simpleView()->isVisible());
  // In field order: start, end and difference for the document, entertainment and expert ranges.
  // The third entry is the 2 set above; the others are the record's defaults.
  const char* expected[] = {"0", "60", "2", "60", "80", "3", "80", "100", "7"};
  for (int f = 0; f < Simple::kFieldCount; ++f) {
    EXPECT_EQ(range(Simple::Field(f))->text(), expected[f]) << f;
  }
  // The upper end of the last range is shown as 100 but cannot be edited.
  EXPECT_FALSE(range(Simple::ExpertEnd)->lineEdit()->isEnabled());
}

// Both conditions count: a valid kind in the record does not open the advanced view while
// isAdvanced is false.
TEST_F(TemperatureSettingTest, WithoutTheAdvancedSwitchTheAdvancedViewStaysClosed) {
  // A new record holds modeIndex 0 but never went through the permission check.
  global.fan.version = 3;
  ASSERT_EQ(global.config.modeIndex, 0);
  ASSERT_FALSE(global.config.isAdvanced);
  open();
  EXPECT_EQ(screen->controlKind(), -1);
  EXPECT_TRUE(screen->simpleView()->isVisible());
  EXPECT_FALSE(screen->advancedView()->isVisible());
}

// Types a full set of ranges, then applies it at three temperatures. Each press picks the band the
// temperature lies in and sends that band's mode with its difference.
TEST_F(TemperatureSettingTest, ApplyOnAnOldProtocolCoolerStoresTheRangesAndSwitchesAtOnce) {
  global.fan.version = 0;
  open();
  // Same order as the fields. The empty entry stands at the locked expert end, which the loop
  // skips.
  const char* typed[] = {"5", "50", "2", "50", "75", "4", "75", "", "9"};
  for (int f = 0; f < Simple::kFieldCount; ++f) {
    if (f != Simple::ExpertEnd) {
      enter(range(Simple::Field(f)), typed[f]);
    }
  }
  EXPECT_EQ(global.config.entertainmentModeDifference, 3);  // not before "应用"
  struct Case {
    double cpu;
    std::optional<std::string> command;
    int lastMode;
  };
  // 60 lies between 50 and 75, giving mode 1 with difference 4. 80 lies above 75, giving mode 2
  // with 9. 50 ends one band and starts the next, and as both bounds are exclusive it belongs to
  // neither: no command, and lastMode becomes 3.
  for (const Case& c :
       {Case{60, protocol::oldModeSwitchCommand(1, 4), 1},
        Case{80, protocol::oldModeSwitchCommand(2, 9), 2},
        Case{50, std::nullopt, 3}}) {  // on a bound: no band matches, automatic mode stays
    SCOPED_TRACE(c.cpu);
    global.fan.cpuTemp = c.cpu;
    // Cleared so that the value checked below comes from this press and not from the pass before.
    global.fan.lastMode = 0;
    pressApply();
    // Expects this press's command alone, so commands of earlier passes must not show up again in
    // sent().
    EXPECT_EQ(sent(),
              c.command ? std::vector<std::string>{*c.command} : std::vector<std::string>{});
    EXPECT_EQ(global.fan.lastMode, c.lastMode);
  }
  const auto stored = storedConfig();
  ASSERT_TRUE(stored);
  // The locked expert end has no entry. The -1 records that the ranges, not a curve, are in force.
  const std::pair<const char*, int> values[] = {{"startTemperatureOfDocMode", 5},
                                                {"endTemperatureOfDocMode", 50},
                                                {"docModeDifference", 2},
                                                {"startTemperatureOfEntertainmentMode", 50},
                                                {"endTemperatureOfEntertainmentMode", 75},
                                                {"entertainmentModeDifference", 4},
                                                {"startTemperatureOfExpertMode", 75},
                                                {"expertModeDifference", 9},
                                                {"modeIndex", -1}};
  for (const auto& [key, value] : values) {
    EXPECT_EQ((*stored)[key], value) << key;
  }
  EXPECT_TRUE(notices().empty());
}

// Two kinds of refusal: text that is no whole number reverts silently, while a difference too
// large for a byte reverts with a notice. An empty text is refused here, unlike in a curve point,
// where it means 0.
TEST_F(TemperatureSettingTest, RangeTextsThatCannotBeTakenRevertAndLeaveTheSettingAlone) {
  global.fan.version = 0;
  global.fan.cpuTemp = 20;
  open();
  MyTextField* start = range(Simple::EntertainmentStart);
  MyTextField* difference = range(Simple::DocDifference);
  for (const char* text : {"", "-", "1.5", "abc"}) {
    SCOPED_TRACE(text);
    enter(start, text);
    EXPECT_EQ(start->text(), "60");
  }
  EXPECT_TRUE(notices().empty());
  // A difference travels in one byte: 256 and above are refused where they are entered.
  enter(difference, "255");
  enter(difference, "300");
  EXPECT_EQ(difference->text(), "255");
  ASSERT_EQ(notices().size(), 1u);
  enter(difference, "-1");  // a negative difference is a setting of its own (no switch)
  EXPECT_EQ(difference->text(), "-1");
  // Applying after the refusals proves that the refused texts left nothing behind: the start is
  // still 60, and only the accepted -1 is stored.
  pressApply();
  EXPECT_EQ(global.config.startTemperatureOfEntertainmentMode, 60);
  EXPECT_EQ(global.config.docModeDifference, -1);
}

// At 70 degrees the default entertainment range, 60 to 80, applies, so its difference is the one
// that must reach the command. A new-protocol cooler gets the automatic command where an old one
// gets a mode switch.
TEST_F(TemperatureSettingTest, SimpleViewRangesApplyOnANewProtocolCoolerToo) {
  global.fan.version = 3;
  global.fan.cpuTemp = 70;
  global.config.modeIndex = -1;
  open();
  enter(range(Simple::EntertainmentDifference), "6");
  pressApply();
  EXPECT_EQ(global.config.entertainmentModeDifference, 6);
  // Automatic mode on the new protocol, as after applying a curve.
  EXPECT_EQ(global.fan.lastMode, 4);
  // The automatic command carries the new difference as its target (kind 1).
  EXPECT_EQ(sent(), std::vector<std::string>{protocol::autoModeCommand(
                        6, Const::value(CurveTable::tempDiffModeWaterPower, 0, 6).value(),
                        Const::value(CurveTable::tempDiffModeFanPower, 0, 6).value(), 1)});
  ASSERT_TRUE(storedConfig());
  EXPECT_EQ((*storedConfig())["entertainmentModeDifference"], 6);
}

// A new record runs the safe temperature-difference curve while the page shows the simple
// view's ranges: the view says which settings are in force until its own are applied.
TEST_F(TemperatureSettingTest, SimpleViewSaysWhichCurveRunsInsteadOfItsRanges) {
  // The first entry carries the two placeholders: %1 takes the control kind's name and %2 the
  // scheme's.
  useEnglish({{"自动控制正在按曲线运行：%1，%2。按“应用”改用下面的范围。",
               "Automatic control runs a curve now: %1, %2."},
              {"温差控制", "Temp diff control"},
              {"功率控制", "Power control"},
              {"安全方案", "Safe"},
              {"暴力方案", "Aggressive"}});
  struct Case {
    int version;
    int modeIndex;
    int schemeIndex;
    const char* note;  // "" : the ranges are what runs, nothing to say
  };
  // Kind 0 with scheme 0 reads "Temp diff control, Safe"; kind 2 with scheme 1 reads "Power
  // control, Aggressive". Kind -1 means the ranges run, so there is no note.
  const Case cases[] = {
      {3, 0, 0, "Automatic control runs a curve now: Temp diff control, Safe."},
      {3, 2, 1, "Automatic control runs a curve now: Power control, Aggressive."},
      {3, -1, 0, ""},
      {0, 0, 0, ""},  // an old-protocol cooler runs the ranges whatever the record holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    global.fan.version = c.version;
    // Keeps the simple view on screen although the record names a curve, the one situation in
    // which the note is needed.
    global.config.isAdvanced = false;
    global.config.modeIndex = c.modeIndex;
    global.config.schemeIndex = c.schemeIndex;
    open();
    auto* note = child<QLabel>(screen, "inForceLabel");
    // True when the expected note has at least one character, so an empty note must also be a
    // hidden label.
    EXPECT_EQ(note->isVisible(), *c.note != 0);
    EXPECT_EQ(note->text().toStdString(), c.note);
    delete screen;
  }
  // Applying the ranges makes them what runs: the note goes.
  global.fan.version = 3;
  global.config.modeIndex = 0;
  open();
  ASSERT_TRUE(child<QLabel>(screen, "inForceLabel")->isVisible());
  pressApply();
  // Applying from the simple view resets the kind to -1, and the note goes in the same step,
  // without reopening the screen.
  EXPECT_EQ(global.config.modeIndex, -1);
  EXPECT_FALSE(child<QLabel>(screen, "inForceLabel")->isVisible());
}

// The mark beside "应用" follows the automatic command it sent, as does the status bar's.
TEST_F(TemperatureSettingTest, ApplyMarkFollowsWhatTheCoolerReports) {
  // The watch is a process-wide singleton, so whatever this test sets on it must be undone at the
  // end.
  AppliedWatch& watch = AppliedWatch::instance();
  // The clock reads this variable by reference, so the test moves time by adding to it and never
  // sleeps.
  AppliedWatch::Millis now{70000};
  watch.setClock([&now] { return now; });
  watch.start();
  // Undoes the set-up even when an ASSERT leaves the test early. Being declared after the time
  // variable it is destroyed before it, so the clock never reads a variable that is gone.
  struct Stop {
    ~Stop() {
      AppliedWatch::instance().stop();
      AppliedWatch::instance().setClock(nullptr);
    }
  } stop;
  global.fan.version = 3;
  global.fan.cpuTemp = 45;
  open();
  auto* mark = child<AppliedMark>(screen, "appliedMark");
  EXPECT_EQ(mark->stateName(), "none");
  pressApply();
  // Sent but not yet answered; the state moves on only when the replies are delivered below.
  EXPECT_EQ(mark->stateName(), "pending");
  const std::vector<std::string> commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  // Reads the powers back out of the command, two hex digits each, so the test needs no curve
  // values of its own. Characters 14 and 15 hold the pump's byte, 24 and 25 the fan's.
  const int water = std::stoi(commands[0].substr(14, 2), nullptr, 16);
  const int fan = std::stoi(commands[0].substr(24, 2), nullptr, 16);
  deliverReplies();
  EXPECT_EQ(mark->stateName(), "written");

  // Status frames: first with other powers than sent (no verdict yet), then the sent ones,
  // then other ones again for the grace time.
  const auto status = [&](int w, int f) {
    std::vector<int> frame(15, 0);
    frame[0] = 0xc0;
    frame[2] = 3;
    frame[3] = 4;
    frame[13] = w;
    frame[14] = f;
    int frames = 1;
    FrameHandler::handle(frame, frames);
  };
  // Before the first match a differing report proves nothing, as the cooler may not have taken up
  // the command yet.
  status(water + 1, fan);
  EXPECT_EQ(mark->stateName(), "written");
  status(water, fan);
  EXPECT_EQ(mark->stateName(), "confirmed");
  EXPECT_EQ(mark->toolTip(), app::tr("设备已确认"));
  // After a confirmation the same kind of difference counts: first as a mismatch, whose tooltip
  // names the reported fan power.
  status(water, fan + 10);
  EXPECT_EQ(mark->stateName(), "mismatch");
  EXPECT_TRUE(mark->toolTip().contains(app::tr("风扇功率") + " " + QString::number(fan + 10)));
  // 15000 ms on, the difference still stands and the state turns to not-following. It takes a
  // further report after the clock has moved.
  now += AppliedWatch::Millis(15000);
  status(water, fan + 10);
  EXPECT_EQ(mark->stateName(), "not-following");
  EXPECT_EQ(watch.stateName(), "not-following");
}

// No device name and no user are set, yet the switch goes through. Unlike a choice of kind or
// scheme, it is stored at once, without "应用".
TEST_F(TemperatureSettingTest, SwitchToSimpleNeedsNothingAndIsStored) {
  global.fan.version = 3;
  global.config.isAdvanced = true;
  global.config.modeIndex = 1;
  open();
  EXPECT_TRUE(screen->advancedView()->isVisible());
  pressVersionSwitch();
  EXPECT_EQ(screen->controlKind(), -1);
  EXPECT_TRUE(screen->simpleView()->isVisible());
  EXPECT_EQ(kindButtons(), 0);
  ASSERT_TRUE(storedConfig());
  EXPECT_EQ((*storedConfig())["isAdvanced"], false);
  EXPECT_EQ((*storedConfig())["modeIndex"], -1);
}

// "切换至高级版" asks the account server for the user's permission afresh.
class AdvancedSwitchTest : public TemperatureSettingTest {
 protected:
  // Requests read their base address from the preferences, so storing the local server's address
  // there directs them to it.
  void SetUp() override {
    TemperatureSettingTest::SetUp();
    native.setString(Request::kBaseUrlKey, server.baseUrl());
  }
  // A reply that arrives after the base tear-down would meet a screen and settings that are gone,
  // so open requests are waited out first.
  void TearDown() override {
    waitFor([] { return Request::instance().outstanding() == 0; });
    TemperatureSettingTest::TearDown();
  }
  // Sets the reply for the next permission request. Code 0 marks success, and "control" is the
  // fresh permission.
  void serverSaysControl(int control) {
    const nlohmann::ordered_json user = {
        {"id", 5}, {"user_name", "alice"}, {"token", "t"}, {"control", control}};
    server.respondWith(nlohmann::ordered_json({{"code", 0}, {"data", user}, {"msg", ""}}).dump());
  }
  // Gives the permission the app already holds in memory, which may differ from the server's. The
  // user is built anew so that nothing from an earlier reply remains.
  void logIn(long long heldControl) {
    global.user = User{};
    global.user->token = "t";
    global.user->control = heldControl;
  }

  LoopbackServer server;
};

// The device is checked before the login. The first press has neither and gives only the device
// notice; with a device name set, the second press gives the login notice.
TEST_F(AdvancedSwitchTest, MissingDeviceOrLoginGiveTheirNoticesWithoutAsking) {
  useEnglish({{"请连接设备后点击高级版！", "Connect first"}, {"请先登录！", "Log in first"}});
  global.fan.version = 3;
  open();
  pressVersionSwitch();
  global.blueConnectName = "Cooler-7";
  pressVersionSwitch();
  EXPECT_EQ(notices(), (std::vector<QString>{"Connect first", "Log in first"}));
  // Both checks end the switch before any request is made.
  EXPECT_TRUE(server.received().empty());
  EXPECT_EQ(screen->controlKind(), -1);
}

// The server's answer decides, not the held value. Held 0 with fresh 1 switches; held 1 with fresh
// 0 is refused. With permission granted, version 0 is still refused, as it has no advanced view.
TEST_F(AdvancedSwitchTest, ThePermissionComesFreshFromTheServer) {
  struct Case {
    long long held;
    int fresh;
    int version;
    const char* notice;  // nullptr: switched
  };
  for (const Case& c : {Case{0, 1, 1, nullptr}, Case{1, 0, 3, "当前用户没有高级权限，请联系卖家！"},
                        Case{1, 1, 0, "当前设备不支持！"}}) {
    SCOPED_TRACE(testing::Message() << "held " << c.held << " fresh " << c.fresh);
    // Notices pile up over the whole test, so each case starts with an empty list.
    DialogSeam::clearShown();
    // The first case switches to the advanced view and stores that, so the next cases need the
    // simple state back.
    global.config.isAdvanced = false;
    global.config.modeIndex = -1;
    global.blueConnectName = "Cooler-7";
    global.fan.version = c.version;
    logIn(c.held);
    serverSaysControl(c.fresh);
    open();
    pressVersionSwitch();
    // The press only starts the request; the view and the notices change when the reply comes in.
    waitFor([] { return Request::instance().outstanding() == 0; });
    if (c.notice) {
      EXPECT_EQ(notices(), std::vector<QString>{QString::fromUtf8(c.notice)});
      EXPECT_EQ(screen->controlKind(), -1);
      EXPECT_FALSE(global.config.isAdvanced);
    } else {
      EXPECT_TRUE(notices().empty());
      // The switch enters the advanced view at the first kind, temperature difference.
      EXPECT_EQ(screen->controlKind(), 0);
      EXPECT_TRUE(screen->advancedView()->isVisible());
      EXPECT_EQ(kindButtons(), 0);  // version 1: no kind selector
      ASSERT_TRUE(storedConfig());
      EXPECT_EQ((*storedConfig())["isAdvanced"], true);
      EXPECT_EQ((*storedConfig())["modeIndex"], 0);
    }
    delete screen;
  }
}

// A user record is present, so the login notice does not appear, but without a token no request is
// made either. The permission held in memory does not open the view by itself.
TEST_F(AdvancedSwitchTest, WithoutATokenNothingHappens) {
  global.blueConnectName = "Cooler-7";
  global.fan.version = 3;
  global.user = User{};
  global.user->control = 1;
  open();
  pressVersionSwitch();
  waitFor([] { return Request::instance().outstanding() == 0; });
  EXPECT_TRUE(server.received().empty());
  EXPECT_TRUE(notices().empty());
  EXPECT_EQ(screen->controlKind(), -1);
}

}  // namespace
}  // namespace polarune::app
