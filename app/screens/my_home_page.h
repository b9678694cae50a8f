#pragma once

// The main and only top-level screen: the banner carousel, the tab row with the login area,
// the page of the selected tab and the status bar. The periodic loop runs in the control
// core (Controller) for the life of the process; the page only watches it.

#include "common/events.h"
#include "common/subscription.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include <array>

namespace polarune::app {

class Carousel;
class BottomBar;

class MyHomePage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTabCount = 5;
  // The translation keys of the tabs, in order.
  static const char* const kTabKeys[kTabCount];

  explicit MyHomePage(QWidget* parent = nullptr);
  ~MyHomePage() override;

  // Reaction to the event bus: language and font changes redraw the page; a login or
  // logout reloads the banners and redraws.
  void eventHandle(const Event& event);
  // Asks the account server for the banner addresses.
  void _getSwiperImages();
  // Shows the texts, the login area and the banners afresh.
  void rebuild();

  const QStringList& bannerImages() const { return bannerImages_; }
  QTabBar* tabBar() const { return tabs_; }
  QStackedWidget* pageArea() const { return pages_; }
  // The page of a tab, made now if its tab was never opened.
  QWidget* page(int index);
  bool pageMade(int index) const { return made_[index] != nullptr; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static constexpr int kManualControlTab = 1;
  static QWidget* makePage(int index);
  void buildLoginArea();
  // Picks the roomiest tab look at which the tabs and the login area fit the row; only a
  // window too narrow even for the tightest one scrolls its tabs.
  void fitTabs();
  void standby();
  void logOut();
  void openLogin();

  bool started_ = false;
  QStringList bannerImages_;
  Carousel* carousel_;
  QTabBar* tabs_;
  QWidget* loginArea_;
  QHBoxLayout* loginLayout_;
  QStackedWidget* pages_;
  BottomBar* bottomBar_;
  Subscription events_;
  Subscription link_;
  Subscription account_;
  std::array<QWidget*, kTabCount> made_{};
};

}  // namespace polarune::app
