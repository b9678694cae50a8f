#include "screens/my_home_page.h"

#include "common/global.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "common/request.h"
#include "components/app_style.h"
#include "components/bottom_bar.h"
#include "components/carousel.h"
#include "components/pop_route.h"
#include "components/tab_keys.h"
#include "control/control_signals.h"
#include "screens/bluetooth_list2.h"
#include "screens/monitor_page.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#if __has_include("screens/manual_control.h")
#include "screens/manual_control.h"
#define POLARUNE_HOME_HAS_MANUAL_CONTROL 1
#endif
#if __has_include("screens/temperature_setting.h")
#include "screens/temperature_setting.h"
#define POLARUNE_HOME_HAS_TEMPERATURE_SETTING 1
#endif
#if __has_include("screens/advanced_setting.h")
#include "screens/advanced_setting.h"
#define POLARUNE_HOME_HAS_ADVANCED_SETTING 1
#endif
#if __has_include("components/login_page.h")
#include "components/login_page.h"
#define POLARUNE_HOME_HAS_LOGIN_PAGE 1
#endif

namespace polarune::app {

// The working pages, then the monitor (history and link health).
const char* const MyHomePage::kTabKeys[kTabCount] = {"蓝牙连接", "手动控制", "联机控制", "高级设置",
                                                     "监控"};

namespace {

// Until the server has answered, the banner shows this address; the reference account
// server serves a picture there, and offline the carousel draws its own 840 x 150 stand-in.
QString placeholderBanner() {
  return QString::fromStdString(Request::instance().baseUrl()) + "/840x150.png?text=840x150";
}

[[maybe_unused]] QWidget* emptyPage(const char* name) {
  auto* w = new QWidget;
  w->setObjectName(name);
  return w;
}

QPushButton* loginAreaButton(const char* name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setCursor(Qt::PointingHandCursor);
  // Links in the tab row, with the focus ring every styled button has.
  setStyleRole(b, "actionLink");
  return b;
}

}  // namespace

MyHomePage::MyHomePage(QWidget* parent)
    : QWidget(parent),
      bannerImages_{placeholderBanner()},
      carousel_(new Carousel(this)),
      tabs_(new QTabBar(this)),
      loginArea_(new QWidget(this)),
      loginLayout_(new QHBoxLayout(loginArea_)),
      pages_(new QStackedWidget(this)),
      bottomBar_(new BottomBar(this)) {
  setObjectName("myHomePage");
  setAutoFillBackground(true);

  // The carousel and the page area share the height left by the tab row 2 : 7; neither's
  // own size wishes may change that.
  carousel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  pages_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  pages_->setObjectName("pageArea");

  tabs_->setObjectName("homeTabBar");
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);  // the tabs scroll when the row is narrow
  tabs_->setDrawBase(false);
  tabs_->setElideMode(Qt::ElideNone);
  tabs_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  for (int i = 0; i < kTabCount; ++i) tabs_->addTab(QString());

  loginArea_->setObjectName("loginArea");
  loginLayout_->setContentsMargins(0, 0, 8, 0);
  loginLayout_->setSpacing(8);

  auto* tabRow = new QWidget(this);
  tabRow->setObjectName("tabRow");
  auto* rowLayout = new QHBoxLayout(tabRow);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->addWidget(tabs_, 1);
  rowLayout->addWidget(loginArea_, 0);

  // The pages are made once and kept; each screen opens when its tab is shown.
  pages_->addWidget(new BluetoothList2);
#ifdef POLARUNE_HOME_HAS_MANUAL_CONTROL
  pages_->addWidget(new ManualControl);
#else
  pages_->addWidget(emptyPage("manualControlPage"));
#endif
#ifdef POLARUNE_HOME_HAS_TEMPERATURE_SETTING
  pages_->addWidget(new TemperatureSetting);
#else
  pages_->addWidget(emptyPage("temperatureSettingPage"));
#endif
#ifdef POLARUNE_HOME_HAS_ADVANCED_SETTING
  pages_->addWidget(new AdvancedSetting);
#else
  pages_->addWidget(emptyPage("advancedSettingPage"));
#endif
  pages_->addWidget(new MonitorPage);
  // Only a tab tap changes the page.
  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
  addTabKeys(this, tabs_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(carousel_, 2);
  layout->addWidget(tabRow, 0);
  layout->addWidget(pages_, 7);
  layout->addWidget(bottomBar_, 0);

  carousel_->setImageUrls(bannerImages_);
  rebuild();
  // A cooler that connects changes what the page shows.
  link_ = ControlSignals::instance().link.listen([this](const LinkChanged& change) {
    if (change.connected) rebuild();
  });
}

MyHomePage::~MyHomePage() = default;

void MyHomePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  // Start, in order: the event bus, then the banners. The loop already runs: the app starts
  // it before the page exists.
  events_ = eventBus.on([this](const Event& e) { eventHandle(e); });
  _getSwiperImages();
}

void MyHomePage::eventHandle(const Event& event) {
  if (dynamic_cast<const LangChangeEvent*>(&event) ||
      dynamic_cast<const FontChangeEvent*>(&event)) {
    rebuild();
  } else if (dynamic_cast<const LoginOrLogoutEvent*>(&event)) {
    _getSwiperImages();
    rebuild();
  }
}

void MyHomePage::_getSwiperImages() {
  Request::instance().post(
      this, "/m/api/swiper_images", Request::Json::object(),
      [this](const std::optional<Request::Json>& data) {
        if (!data || !data->is_array()) return;
        QStringList images;
        for (const auto& address : *data) {
          if (address.is_string()) {
            images.push_back(QString::fromStdString(address.get<std::string>()));
          }
        }
        bannerImages_ = images;
        carousel_->setImageUrls(bannerImages_);
        rebuild();
      },
      [](const std::string&) {});
}

void MyHomePage::rebuild() {
  for (int i = 0; i < kTabCount; ++i) tabs_->setTabText(i, app::tr(kTabKeys[i]));
  carousel_->retranslate();
  buildLoginArea();
  bottomBar_->refresh();
  fitTabs();
}

void MyHomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitTabs();
}

void MyHomePage::fitTabs() {
  constexpr int kDensities = 4;  // as in the style sheet: 0 roomy .. 3 tight
  const int room = width();
  for (int density = 0; density < kDensities; ++density) {
    if (tabs_->property("density").toInt() != density || !tabs_->property("density").isValid()) {
      tabs_->setProperty("density", density);
      tabs_->style()->unpolish(tabs_);
      tabs_->style()->polish(tabs_);
      tabs_->updateGeometry();
    }
    loginArea_->ensurePolished();
    const int spacing = tabs_->parentWidget()->layout()->spacing();
    const int wanted = tabs_->sizeHint().width() + spacing + loginArea_->sizeHint().width();
    if (wanted <= room) return;
  }
}

void MyHomePage::buildLoginArea() {
  // Buttons may be rebuilt from their own click handler: let go of them later, not now.
  while (QLayoutItem* item = loginLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setObjectName(QString());  // gone for anyone looking widgets up by name
      w->deleteLater();
    }
    delete item;
  }
  const auto& user = Global::instance().user;
  if (!user) {
    auto* login = loginAreaButton("loginButton", loginArea_);
    login->setText(app::tr("登录"));
    connect(login, &QPushButton::clicked, this, &MyHomePage::openLogin);
    loginLayout_->addWidget(login);
    // Made after the pages, it would come last in the tab order; it sits beside the tabs.
    setTabOrder(tabs_, login);
    return;
  }
  auto* standbyButton = loginAreaButton("standbyButton", loginArea_);
  standbyButton->setText(app::tr("待机"));
  connect(standbyButton, &QPushButton::clicked, this, &MyHomePage::standby);
  auto* greeting = new QLabel(loginArea_);
  greeting->setObjectName("greetingLabel");
  greeting->setText(app::tr("欢迎您，") + " " +
                    QString::fromStdString(user->userName.value_or(std::string())));
  auto* logout = loginAreaButton("logoutButton", loginArea_);
  logout->setText(app::tr("退出"));
  connect(logout, &QPushButton::clicked, this, &MyHomePage::logOut);
  loginLayout_->addWidget(standbyButton);
  loginLayout_->addWidget(greeting);
  loginLayout_->addWidget(logout);
  setTabOrder(tabs_, standbyButton);
  setTabOrder(standbyButton, logout);
}

void MyHomePage::standby() {
  Global::instance().fan.lastMode = 0;
  NativeMethod::instance().sendStandby();
  NativeMethod::instance().disConnect();
}

void MyHomePage::logOut() {
  Global::instance().user.reset();
  rebuild();
  NativeMethod::instance().setString("KUser", "",
                                     [](bool) { eventBus.fire(LoginOrLogoutEvent{}); });
}

void MyHomePage::openLogin() {
#ifdef POLARUNE_HOME_HAS_LOGIN_PAGE
  // The login page opens in its white 420 x 520 box over the window; the page redraws when
  // it closes.
  if (PopRoute* route = LoginPage::open(this)) {
    connect(route, &PopRoute::popped, this, [this] { rebuild(); });
  }
#endif
}

}  // namespace polarune::app
