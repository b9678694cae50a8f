// The device list inside the home page, pressing its real buttons.
#include "home_fixture.h"

#include "common/events.h"
#include "components/loading_button.h"
#include "components/segmented_line.h"
#include "history/history_service.h"
#include "screens/bluetooth_list2.h"
#include "screens/my_home_page.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

namespace polarune::app {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Judges the list by its widgets, found by object name, and not by its inner state. A test puts
// the connection state into global, sends a scan result so that the rows are drawn from it, and
// then presses or reads them.
class BluetoothListTest : public HomeTest {
 protected:
  void SetUp() override {
    // The base comes first: it makes the window that show() puts the page into.
    HomeTest::SetUp();
    home = show(new MyHomePage);
    list = qobject_cast<BluetoothList2*>(home->page(0));
    // The cast gives null if tab 0 holds another widget. A fatal failure in SetUp keeps the test
    // body from running, so the tests use the pointer unchecked.
    ASSERT_NE(list, nullptr);
  }
  // The rows' names and buttons as the user sees them, e.g. "Cooler-A:连接".
  std::vector<std::string> rows() {
    // Presses and directly fired events do not pump, so what they set off is delivered here before
    // the rows are read.
    pump();
    std::vector<std::string> out;
    for (QWidget* row : list->findChildren<QWidget*>("deviceRow")) {
      // Asks whether the row would show if the list did, so a list on a hidden tab can still be
      // read, while hidden rows do not count.
      if (!row->isVisibleTo(list)) continue;
      auto* name = row->findChild<QLabel*>("deviceNameLabel");
      std::string button;
      // The connect button is looked for first, and its loading state replaces its text by "busy".
      // A row with neither button comes out as "name:".
      if (auto* c = row->findChild<LoadingButton*>("connectButton")) {
        button = c->isLoading() ? "busy" : c->text().toStdString();
      } else if (auto* d = row->findChild<QPushButton*>("disconnectButton")) {
        button = d->text().toStdString();
      }
      out.push_back(name->text().toStdString() + ":" + button);
    }
    return out;
  }
  // The row number counts visible rows in the same order as rows(). Nothing is pumped here, so the
  // rows must be settled already. A number past the end throws, and a row without that button
  // gives null.
  QAbstractButton* buttonOf(int row, const char* name) {
    std::vector<QWidget*> visible;
    for (QWidget* r : list->findChildren<QWidget*>("deviceRow")) {
      if (r->isVisibleTo(list)) visible.push_back(r);
    }
    return visible.at(row)->findChild<QAbstractButton*>(name);
  }
  void listDevices(std::vector<std::pair<std::string, std::string>> found) {
    sendScanResult(found);
  }

  // Both widgets belong to the window, which HomeTest::TearDown deletes.
  MyHomePage* home = nullptr;
  BluetoothList2* list = nullptr;
};

TEST_F(BluetoothListTest, RowsFollowTheListAndTheConnectedName) {
  struct Case {
    std::string connected;
    std::vector<std::pair<std::string, std::string>> found;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"", {}, {}},
      {"", {{"AA:01", "Cooler-A"}, {"AA:02", ""}}, {"Cooler-A:连接"}},
      // The connected cooler is listed once, though the scan found it too.
      {"Cooler-A",
       {{"AA:01", "Cooler-A"}, {"AA:02", "Cooler-B"}},
       {"Cooler-A:断开", "Cooler-B:连接"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connected);
    // Set before the scan result, whose handling reads the name to tell the connected row from the
    // others.
    global.blueConnectName = c.connected;
    listDevices(c.found);
    EXPECT_EQ(rows(), c.rows);
  }
}

// The connected cooler's second line follows the link's health at every tick, also after the
// rows were drawn afresh, and a tick with no connected row touches nothing.
TEST_F(BluetoothListTest, TheConnectedRowShowsTheLinkHealthAtEveryTick) {
  // The history service is a singleton and outlives the test, so the link opened here is closed
  // again on the last line.
  history::LinkHealth& health = history::HistoryService::instance().linkHealth();
  health.onConnected("Cooler-A");
  global.blueConnectName = "Cooler-A";
  listDevices({{"AA:01", "Cooler-A"}, {"AA:02", "Cooler-B"}});
  pump();
  const auto shownHealth = [this] {
    std::vector<QString> out;
    for (auto* line : list->findChildren<SegmentedLine*>("linkHealthLabel")) {
      if (line->isVisibleTo(list)) out.push_back(line->text());
    }
    return out;
  };
  // Exactly one line may be visible, so a stale line beside the new one fails. The space after the
  // number keeps 1 from matching 12.
  const auto framesShown = [&](int n) {
    const auto texts = shownHealth();
    return texts.size() == 1 && texts[0].startsWith("每分钟状态帧 " + QString::number(n) + " ");
  };
  health.onFrame();
  // Fired by hand in place of the controller's tick, so the clock need not move. The second frame
  // below brings the count from 1 to 2.
  eventBus.fire(TemperChangeEvent());
  EXPECT_TRUE(framesShown(1)) << shownHealth().size();

  // Drawn afresh: the new row's line is the one kept up to date.
  listDevices({{"AA:01", "Cooler-A"}, {"AA:02", "Cooler-B"}});
  pump();
  health.onFrame();
  eventBus.fire(TemperChangeEvent());
  EXPECT_TRUE(framesShown(2)) << shownHealth().size();

  global.blueConnectName.clear();
  listDevices({{"AA:02", "Cooler-B"}});
  pump();
  eventBus.fire(TemperChangeEvent());
  EXPECT_TRUE(shownHealth().empty());
  health.onDisconnected();
}

TEST_F(BluetoothListTest, OpeningReadsTheConnectedNameAndScans800msLater) {
  // Set after the page was first shown in SetUp, so it is the reopening that must bring the name
  // into global.
  connectedName = "Cooler-A";
  advance(800ms);  // the first opening's scan
  forgetCalls();
  // Away to another tab and back: a new opening each time.
  home->tabBar()->setCurrentIndex(1);
  EXPECT_FALSE(list->isOpen());
  home->tabBar()->setCurrentIndex(0);
  EXPECT_TRUE(list->isOpen());
  pump();
  EXPECT_EQ(global.blueConnectName, "Cooler-A");
  EXPECT_EQ(calls("getConnectedBleName").size(), 1u);
  advance(700ms);
  EXPECT_TRUE(calls("scan").empty());
  // Leaving before the delay is over still scans.
  home->tabBar()->setCurrentIndex(2);
  advance(100ms);
  ASSERT_EQ(calls("scan").size(), 1u);
  // In numbers: the tab is reopened at 800 ms and the name read then. At 1500 ms there is no scan
  // yet, the tab is left, and the scan comes at 1600 ms.
  EXPECT_EQ(calls("scan")[0].at, calls("getConnectedBleName")[0].at + 800ms);
  home->tabBar()->setCurrentIndex(0);
  advance(800ms);
  EXPECT_EQ(calls("scan").size(), 2u);
}

TEST_F(BluetoothListTest, ConnectIsBusyForThreeSecondsWhenNothingAnswers) {
  listDevices({{"AA:01", "Cooler-A"}, {"AA:02", "Cooler-B"}});
  forgetCalls();
  QTest::mouseClick(buttonOf(1, "connectButton"), Qt::LeftButton);
  EXPECT_THAT(rows(), ElementsAre("Cooler-A:连接", "Cooler-B:busy"));
  // rows() has pumped, so the press has reached the bridge by now.
  ASSERT_EQ(calls("connect").size(), 1u);
  EXPECT_EQ(calls("connect")[0].argument, "Cooler-B");

  // A busy button ignores presses.
  QTest::mouseClick(buttonOf(1, "connectButton"), Qt::LeftButton);
  pump();
  EXPECT_EQ(calls("connect").size(), 1u);

  // One millisecond short of the limit and then exactly on it: the button is busy at 2999 ms and
  // free at 3000 ms, with no event from the bridge.
  advance(2999ms);
  EXPECT_THAT(rows(), ElementsAre("Cooler-A:连接", "Cooler-B:busy"));
  advance(1ms);
  EXPECT_THAT(rows(), ElementsAre("Cooler-A:连接", "Cooler-B:连接"));
}

TEST_F(BluetoothListTest, ConnectedEndsTheBusyStateEarly) {
  listDevices({{"AA:01", "Cooler-A"}});
  QTest::mouseClick(buttonOf(0, "connectButton"), Qt::LeftButton);
  EXPECT_THAT(rows(), ElementsAre("Cooler-A:busy"));
  // This second and the two below add up to the three of the busy state, so its end falls inside
  // the test.
  advance(1000ms);
  sendConnected("Cooler-A");
  EXPECT_THAT(rows(), ElementsAre("Cooler-A:断开"));
  // The 3-second end finds nothing left to do.
  advance(2000ms);
  EXPECT_THAT(rows(), ElementsAre("Cooler-A:断开"));
}

TEST_F(BluetoothListTest, LeavingTheTabDropsTheBusyState) {
  listDevices({{"AA:01", "Cooler-A"}});
  QTest::mouseClick(buttonOf(0, "connectButton"), Qt::LeftButton);
  // The clock stands still between the two tab changes, so it is the leaving that frees the button
  // and not the three seconds. The later advance passes the moment when they would have ended.
  home->tabBar()->setCurrentIndex(1);
  home->tabBar()->setCurrentIndex(0);
  EXPECT_THAT(rows(), ElementsAre("Cooler-A:连接"));
  advance(3000ms);
  EXPECT_THAT(rows(), ElementsAre("Cooler-A:连接"));
}

TEST_F(BluetoothListTest, DisconnectForgetsTheLastModeOnlyWithoutAutoReconnect) {
  struct Case {
    std::optional<bool> autoConnect;
    int lastMode;
  };
  for (const Case& c : {Case{true, 4}, Case{false, 0}, Case{std::nullopt, 0}}) {
    SCOPED_TRACE(c.autoConnect ? (*c.autoConnect ? "on" : "off") : "unset");
    global.config.blueAutoConnect = c.autoConnect;
    // Set anew in each round, as the round before may have left 0. An unset switch counts as off.
    global.fan.lastMode = 4;
    global.blueConnectName = "Cooler-A";
    listDevices({{"AA:01", "Cooler-A"}});
    forgetCalls();
    QTest::mouseClick(buttonOf(0, "disconnectButton"), Qt::LeftButton);
    pump();
    EXPECT_EQ(calls("disconnect").size(), 1u);
    EXPECT_EQ(global.fan.lastMode, c.lastMode);
  }
}

TEST_F(BluetoothListTest, DisconnectedClearsTheNameAndTheRowOffersConnect) {
  global.blueConnectName = "Cooler-A";
  listDevices({{"AA:01", "Cooler-A"}});
  global.scanResultList = {"Cooler-A"};
  // No new scan result follows, so the event alone must turn the row from disconnect to connect.
  bridgeCalls("disConnected", engine::Value());
  EXPECT_EQ(global.blueConnectName, "");
  EXPECT_THAT(rows(), ElementsAre("Cooler-A:连接"));
}

TEST_F(BluetoothListTest, RefreshButtonScans) {
  forgetCalls();
  auto* refresh = list->findChild<QToolButton*>("refreshButton");
  ASSERT_NE(refresh, nullptr);
  EXPECT_TRUE(refresh->isVisibleTo(list));
  QTest::mouseClick(refresh, Qt::LeftButton);
  pump();
  // The clock has not moved since the page opened, so the opening's own delayed scan is not due
  // and the one counted is the button's.
  EXPECT_EQ(calls("scan").size(), 1u);
}

}  // namespace
}  // namespace polarune::app
