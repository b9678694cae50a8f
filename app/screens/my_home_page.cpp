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
#include <QVBoxLayout>

#include "screens/advanced_setting.h"
#include "screens/manual_control.h"
#include "screens/temperature_setting.h"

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

  // A page is made when its tab is first opened and kept from then on; until then its place
  // in the page area holds an empty stand-in. A run that never opens a tab costs neither its
  // widgets nor their style rules.
  for (int i = 0; i < kTabCount; ++i) pages_->addWidget(new QWidget);
  page(0);
  // Only a tab tap changes the page.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    page(index);
    pages_->setCurrentIndex(index);
  });
  // The advanced manual view belongs to a user with the permission; a logout (or a login
  // without it) closes it even while that page was never made.
  account_ = eventBus.on<LoginOrLogoutEvent>([this](const LoginOrLogoutEvent&) {
    if (!made_[kManualControlTab]) ManualControl::closeAdvancedViewWithoutPermission();
  });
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

QWidget* MyHomePage::makePage(int index) {
  switch (index) {
    case 0:
      return new BluetoothList2;
    case kManualControlTab:
      return new ManualControl;
    case 2:
      return new TemperatureSetting;
    case 3:
      return new AdvancedSetting;
    default:
      return new MonitorPage;
  }
}

QWidget* MyHomePage::page(int index) {
  if (made_[index]) return made_[index];
  QWidget* made = makePage(index);
  QWidget* standIn = pages_->widget(index);
  const bool current = pages_->currentIndex() == index;
  pages_->insertWidget(index, made);
  if (current) pages_->setCurrentIndex(index);
  pages_->removeWidget(standIn);
  delete standIn;
  made_[index] = made;
  // A page made late joins the end of the window's Tab chain, after the tab row and the
  // login area, as the pages made with them did; only the carousel's buttons, at the top,
  // come after it, as before.
  return made;
}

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
      repolish(tabs_);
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
