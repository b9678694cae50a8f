#include "screen_states.h"

#include "common/events.h"
#include "common/global.h"
#include "components/carousel.h"
#include "components/loading_button.h"
#include "screens/my_home_page.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace polarune::screenshots {

using app::Global;

namespace {

app::MyHomePage* homeOf(QWidget* home) { return static_cast<app::MyHomePage*>(home); }

void selectTab(QWidget* home, int index) { homeOf(home)->tabBar()->setCurrentIndex(index); }

void logIn() {
  app::User user;
  user.userName = "alice";
  user.token = "screenshot";
  user.control = 1;
  Global::instance().user = user;
  app::eventBus.fire(app::LoginOrLogoutEvent{});
}

// The server's three default banners, drawn at build time, loaded into the carousel, and
// picture `index` brought forward with the carousel's own button.
void showDefaultBanners(QWidget* home, int index) {
  auto* carousel = home->findChild<app::Carousel*>("carousel");
  const QDir dir(POLARUNE_BANNER_DIR);
  QStringList urls;
  for (int i = 1; i <= 3; ++i) {
    urls << QUrl::fromLocalFile(dir.filePath(QStringLiteral("banner_%1.png").arg(i))).toString();
  }
  QSignalSpy loaded(carousel, &app::Carousel::imageLoaded);
  carousel->setImageUrls(urls);
  while (loaded.count() < urls.size() && loaded.wait(5000)) {
  }
  for (int i = 0; i < index; ++i) {
    QTest::mouseClick(carousel->findChild<QToolButton*>("carouselNextButton"), Qt::LeftButton);
  }
}

}  // namespace

void connectedCooler() {
  Global& g = Global::instance();
  g.blueConnectName = "Polarune-X1";
  // As the control loop builds it: the connected cooler first, once, though the scan found it.
  g.scanResultList = {"Polarune-X1", "Polarune-S2", "Polarune-Classic"};
  g.fan.version = 3;
  g.fan.mode = 4;
  g.fan.lastMode = 4;
  // What the demo's automatic cooler settles at for this CPU reading on the safe curve: 4 °C
  // below the room on 42 % pump and fans, the water carrying the heat a few degrees above it.
  g.fan.letftPanelTemp = 22;
  g.fan.rightPanelTemp = 22;
  g.fan.envTemp = 26;
  g.fan.hotTemp = 32;
  g.fan.fanPower = 42;
  g.fan.waterPower = 42;
  g.fan.cpuTemp = 52.5;
  app::eventBus.fire(app::BleScanResultEvent{});
  app::eventBus.fire(app::UpdateBottomBarEvent{});
}

std::vector<ScreenState> screenStates() {
  std::vector<ScreenState> states;
  states.push_back({"01-home-no-cooler", [](QWidget*, QWidget* home) { selectTab(home, 0); }});
  states.push_back({"02-device-list-connected", [](QWidget*, QWidget* home) {
                      selectTab(home, 0);
                      connectedCooler();
                    }});
  states.push_back({"03-device-list-connecting", [](QWidget*, QWidget* home) {
                      selectTab(home, 0);
                      connectedCooler();
                      // Press "连接" on the third row, as a user does.
                      auto buttons = home->findChildren<app::LoadingButton*>("connectButton");
                      for (auto* b : buttons) {
                        if (b->isVisible()) {
                          QTest::mouseClick(b, Qt::LeftButton);
                          break;
                        }
                      }
                    }});
  states.push_back({"04-logged-in", [](QWidget*, QWidget* home) {
                      selectTab(home, 0);
                      connectedCooler();
                      logIn();
                    }});
  states.push_back({"05-manual-control", [](QWidget*, QWidget* home) {
                      connectedCooler();
                      selectTab(home, 1);
                    }});
  states.push_back({"06-temperature-setting", [](QWidget*, QWidget* home) {
                      connectedCooler();
                      selectTab(home, 2);
                    }});
  states.push_back({"07-advanced-setting", [](QWidget*, QWidget* home) {
                      connectedCooler();
                      selectTab(home, 3);
                    }});
  states.push_back({"10-monitor", [](QWidget*, QWidget* home) {
                      connectedCooler();
                      selectTab(home, 4);
                    }});
  // The account server's default banners, as the home page shows them when the server is
  // reached: each picture over a different tab.
  for (int banner = 0; banner < 3; ++banner) {
    states.push_back({QStringLiteral("%1-home-banner-%2").arg(11 + banner).arg(banner + 1),
                      [banner](QWidget*, QWidget* home) {
                        connectedCooler();
                        showDefaultBanners(home, banner);
                        selectTab(home, banner == 0 ? 3 : banner == 1 ? 0 : 1);
                      }});
  }
  states.push_back({"08-narrow-window",
                    [](QWidget*, QWidget* home) {
                      connectedCooler();
                      logIn();
                      selectTab(home, 0);
                    },
                    560, 640});
  states.push_back({"09-login-page", [](QWidget*, QWidget* home) {
                      selectTab(home, 0);
                      if (auto* b = home->findChild<QPushButton*>("loginButton")) {
                        QTest::mouseClick(b, Qt::LeftButton);
                      }
                    }});
  return states;
}

}  // namespace polarune::screenshots
