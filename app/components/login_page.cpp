/*
 * Builds the login form and the frame, fields and buttons that account forms can share, and sends
 * the login request. LoginPage::open creates a page, which pushAccountPage wraps in a box and
 * pushes as a route; from then on the page finds its route by climbing its parents. Pressing the
 * button or Return in the password field runs submit, which validates first and then posts. The
 * reply can arrive after the page has gone, so the callbacks hold a guarded pointer and ask
 * accountPageOpen before touching the page.
 */
#include "components/login_page.h"
#include "components/colour_scheme.h"

#include "common/my_localizations.h"
#include "common/request.h"
#include "common/user_loader.h"
#include "components/app_style.h"
#include "components/custom_app_bar.h"
#include "components/dialogs.h"
#include "components/my_text_field.h"
#include "components/palette_roles.h"
#include "components/pop_route.h"
#include "components/register_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

// Climbs from the page's parent to the nearest PopRoute above it. The result is null for a null
// page or one that sits in no route, and callers treat that case on their own.
PopRoute* routeOf(const QWidget* page) {
  for (QWidget* w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* r = qobject_cast<PopRoute*>(w)) {
      return r;
    }
  }
  return nullptr;
}

QIcon closeIcon(const QColor& colour) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(9, 9, 23, 23);
  p.drawLine(23, 9, 9, 23);
  return QIcon(pm);
}

}  // namespace

// The page needs no parent beforehand: adding it to the box's layout makes the box its parent.
// This chain of parents is also what routeOf climbs later, so the page has to stay inside the
// holder that is pushed.
PopRoute* pushAccountPage(QWidget* context, QWidget* page) {
  auto* holder = new QWidget;
  holder->setObjectName("accountRouteHolder");
  auto* grid = new QGridLayout(holder);
  auto* box = new QWidget(holder);
  box->setObjectName("accountBox");
  box->setFixedSize(420, 520);
  box->setAutoFillBackground(true);
  const auto fill = [](QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, palette::kSurface);
    w->setPalette(p);
  };
  fill(box);
  // A palette keeps the colour it was given, so the same fill is handed over to be run again for a
  // new scheme.
  onColourSchemeChange(box, fill);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  boxLayout->addWidget(page);
  grid->addWidget(box, 0, 0, Qt::AlignCenter);
  return PopRoute::push(context, holder);
}

// A null page counts as closed, which lets callers pass a QPointer whose page has been deleted. A
// page can still exist after its route was popped, so the route must also be found among the
// window's current ones.
bool accountPageOpen(const QWidget* page) {
  if (!page) {
    return false;
  }
  PopRoute* route = routeOf(page);
  return !route || PopRoute::routes(route).contains(route);
}

void closeAccountPage(QWidget* page) {
  PopRoute* route = routeOf(page);
  if (!route) {
    return;
  }
  const QVector<PopRoute*> open = PopRoute::routes(route);
  // Only the last route in the list is popped. A page covered by another route stays, and a second
  // call for a route no longer in the list does nothing.
  if (!open.isEmpty() && open.back() == route) {
    PopRoute::pop(route);
  }
}

// Expects a page without a layout, since it installs its own. The returned layout belongs to the
// list widget inside the scroll area, so a caller gets the right parent for its fields from the
// layout's parentWidget(). Widgets added later appear below the title and its bar.
QVBoxLayout* buildAccountFrame(QWidget* page, const QString& title) {
  // A QWidget subclass without its own painting shows a style sheet background only with this
  // attribute.
  page->setAttribute(Qt::WA_StyledBackground, true);
  setStyleRole(page, "accountPage");
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* headerRow = new QWidget;
  auto* headerLayout = new QHBoxLayout(headerRow);
  headerLayout->setContentsMargins(0, 0, 4, 0);
  headerLayout->addStretch(1);
  auto* close = new QToolButton(headerRow);
  close->setObjectName("closeButton");
  // The icon is a pixmap with its colour baked in, so it has to be drawn anew when the colours
  // change. The colour is read from the page's palette at that moment.
  const auto drawClose = [page](QToolButton* button) {
    button->setIcon(closeIcon(page->palette().color(QPalette::ButtonText)));
  };
  drawClose(close);
  onColourSchemeChange(close, drawClose);
  close->setIconSize(QSize(18, 18));
  close->setAutoRaise(true);
  close->setAccessibleName(app::tr("关闭"));
  close->setCursor(Qt::PointingHandCursor);
  // With the page as context, the connection ends when the page is destroyed, so the captured
  // pointer is not used after that.
  QObject::connect(close, &QToolButton::clicked, page, [page] { closeAccountPage(page); });
  headerLayout->addWidget(close);
  outer->addWidget(new CustomAppBar(QSize(420, 30), headerRow, page));

  auto* scroll = new QScrollArea(page);
  scroll->setObjectName("accountScrollArea");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The list shows the page's grey backdrop, like the header above it.
  setStyleRole(scroll, "clear");
  // A viewport that filled itself would cover the page's backdrop.
  scroll->viewport()->setAutoFillBackground(false);
  auto* list = new QWidget;
  list->setObjectName("accountList");
  list->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(list);
  layout->setContentsMargins(22, 6, 22, 12);
  layout->setSpacing(0);
  scroll->setWidget(list);
  // The stretch of 1 gives the list all the height left below the header.
  outer->addWidget(scroll, 1);

  auto* titleLabel = new QLabel(title, list);
  titleLabel->setObjectName("titleLabel");
  QFont f = titleLabel->font();
  f.setPixelSize(42);
  titleLabel->setFont(f);
  layout->addWidget(titleLabel);
  auto* bar = new QWidget(list);
  bar->setObjectName("titleBar");
  bar->setFixedSize(40, 2);
  bar->setAttribute(Qt::WA_StyledBackground, true);
  layout->addWidget(bar);
  return layout;
}

// The lid is two curves between (4, 20) and (36, 20). Their control points at y 4 and 36 pull them
// only halfway, so the eye reaches from y 12 to 28 around the pupil at 20.
QIcon eyeIcon(const QWidget* page, bool grey) {
  const QColor colour = grey ? palette::kIconGrey : page->palette().color(QPalette::ButtonText);
  QPixmap pm(40, 40);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour, 3));
  QPainterPath lid;
  lid.moveTo(4, 20);
  lid.quadTo(20, 4, 36, 20);
  lid.quadTo(20, 36, 4, 20);
  p.drawPath(lid);
  p.setBrush(colour);
  p.drawEllipse(QPointF(20, 20), 5, 5);
  return QIcon(pm);
}

// Returns the field with its text hidden but without an eye; the caller adds one with addEye.
MyTextField* passwordField(QWidget* parent, const QString& label, const char* name) {
  TextFieldDecoration d;
  d.label = label;
  d.border = TextFieldDecoration::Border::Underline;
  auto* field = new MyTextField(QString(), d, KeyboardType::Text, {}, {}, parent);
  field->setObjectName(name);
  field->lineEdit()->setEchoMode(QLineEdit::Password);
  return field;
}

// Only places the action. The caller connects its triggered signal and changes the echo mode and
// icon itself, as LoginPage does in toggleEye.
QAction* addEye(MyTextField* field, const char* name) {
  QAction* eye = field->lineEdit()->addAction(eyeIcon(field, false), QLineEdit::TrailingPosition);
  eye->setObjectName(name);
  // The field draws the action as a small button; a screen reader gets it by this name (the
  // action keeps no text, so no tooltip appears).
  for (QObject* button : eye->associatedObjects()) {
    if (auto* w = qobject_cast<QWidget*>(button); w && w != field->lineEdit()) {
      w->setAccessibleName(app::tr("显示或隐藏密码"));
    }
  }
  return eye;
}

// Sets size and look only; the caller connects clicked and centres the button when adding it to a
// layout.
QPushButton* accountMainButton(QWidget* parent, const QString& text, const char* name) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setFixedSize(270, 45);
  button->setCursor(Qt::PointingHandCursor);
  setStyleRole(button, "pill");
  return button;
}

// The row starts without a parent and gets one when the caller adds it to a layout.
QWidget* forgotPasswordRow(QWidget* page) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch(1);
  auto* forgot = new QPushButton(app::tr("忘记密码？"), row);
  forgot->setObjectName("forgotPasswordButton");
  forgot->setFlat(true);
  forgot->setCursor(Qt::PointingHandCursor);
  setStyleRole(forgot, "quietLink");
  // There is no password recovery: the button only closes the form.
  QObject::connect(forgot, &QPushButton::clicked, page, [page] { closeAccountPage(page); });
  layout->addWidget(forgot);
  return row;
}

QWidget* accountLinkLine(QWidget* parent, const QString& prefix, const QString& link,
                         const char* linkName, std::function<void()> onTap) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch(1);
  layout->addWidget(new QLabel(prefix, row));
  layout->addSpacing(4);
  auto* linkButton = new QPushButton(link, row);
  linkButton->setObjectName(linkName);
  linkButton->setFlat(true);
  linkButton->setCursor(Qt::PointingHandCursor);
  setStyleRole(linkButton, "greenLink");
  // The row is the connection's context, so onTap can run only while the row exists. Whatever
  // onTap captures must live at least as long.
  QObject::connect(linkButton, &QPushButton::clicked, row, std::move(onTap));
  layout->addWidget(linkButton);
  layout->addStretch(1);
  return row;
}

// A hidden label takes no room in the layout, so the fields below move down when a message
// appears. Plain text shows any markup in a message literally.
QLabel* fieldError(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  setStyleRole(label, "error");
  label->setTextFormat(Qt::PlainText);
  label->hide();
  return label;
}

// An empty message hides the label, so one call both reports and clears an error.
void showFieldError(QLabel* label, const QString& message) {
  label->setText(message);
  label->setVisible(!message.isEmpty());
}

LoginPage::LoginPage(QWidget* parent) : QWidget(parent) {
  setObjectName("loginPage");
  QVBoxLayout* layout = buildAccountFrame(this, app::tr("登录"));
  // Fields are created as children of the list, not of the page, because the list is what scrolls.
  QWidget* list = layout->parentWidget();

  layout->addSpacing(30);
  TextFieldDecoration d;
  d.label = app::tr("用户名 手机号 邮箱 ");
  d.border = TextFieldDecoration::Border::Underline;
  account_ = new MyTextField(QString(), d, KeyboardType::Text, {}, {}, list);
  account_->setObjectName("accountTextField");
  layout->addWidget(account_);
  accountError_ = fieldError(list, "accountErrorLabel");
  layout->addWidget(accountError_);

  layout->addSpacing(40);
  password_ = passwordField(list, app::tr("密码"), "passwordTextField");
  eye_ = addEye(password_, "passwordEyeAction");
  connect(eye_, &QAction::triggered, this, [this] { toggleEye(); });
  layout->addWidget(password_);
  passwordError_ = fieldError(list, "passwordErrorLabel");
  layout->addWidget(passwordError_);

  layout->addSpacing(5);
  layout->addWidget(forgotPasswordRow(this));
  layout->addSpacing(10);
  QPushButton* login = accountMainButton(list, app::tr("登录"), "loginButton");
  connect(login, &QPushButton::clicked, this, [this] { submit(); });
  layout->addWidget(login, 0, Qt::AlignHCenter);
  // Return in the password field logs in; in the name field it moves on to the password.
  connect(password_->lineEdit(), &QLineEdit::returnPressed, this, [this] { submit(); });
  connect(account_->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { password_->setFocus(Qt::TabFocusReason); });
  layout->addSpacing(16);
  layout->addWidget(accountLinkLine(list, app::tr("没有账号？"), app::tr("点击注册"),
                                    "registerLinkButton", [this] {
                                      // The window is fetched before closing, while the page is
                                      // still inside it. Closing comes before opening because
                                      // closeAccountPage acts only on the top route; with the
                                      // register page already above it, the login page would stay.
                                      // After the close only the local pointer is used.
                                      QWidget* window = this->window();
                                      closeAccountPage(this);
                                      RegisterPage::open(window);
                                    }));
  layout->addStretch(1);
}

PopRoute* LoginPage::open(QWidget* context) {
  auto* page = new LoginPage;
  PopRoute* route = pushAccountPage(context, page);
  // The route gives the focus to its first control, the close button; typing starts with
  // the user name.
  page->account_->setFocus(Qt::PopupFocusReason);
  return route;
}

void LoginPage::toggleEye() {
  // The flag is flipped first, and both the echo mode and the icon follow from it: a hidden
  // password has the grey eye, a visible one the normal icon colour.
  passwordHidden_ = !passwordHidden_;
  password_->lineEdit()->setEchoMode(passwordHidden_ ? QLineEdit::Password : QLineEdit::Normal);
  eye_->setIcon(eyeIcon(this, passwordHidden_));
}

// Both fields are checked before returning, so two empty fields show both messages at once. A
// field that has been filled in since the last attempt loses its message here.
bool LoginPage::validate() {
  const bool accountOk = !account_->text().isEmpty();
  const bool passwordOk = !password_->text().isEmpty();
  showFieldError(accountError_, accountOk ? QString() : app::tr("请输入用户名、手机号或邮箱"));
  showFieldError(passwordError_, passwordOk ? QString() : app::tr("请输入密码"));
  return accountOk && passwordOk;
}

void LoginPage::submit() {
  if (!validate()) {
    return;
  }
  // The texts are copied before the request is built, so edits made while it runs don't change
  // what is sent.
  username_ = account_->text();
  savedPassword_ = password_->text();
  Request::Json params = {{"username", username_.toStdString()},
                          {"password", savedPassword_.toStdString()}};
  // The pointer turns null when the page is deleted. The callbacks capture it instead of `this`,
  // because the request may outlive the page.
  QPointer<LoginPage> self(this);
  // No owner: the login counts even when the page was closed meanwhile.
  Request::instance().post(
      nullptr, "/m/api/login", params,
      [self](const std::optional<Request::Json>& data) {
        // The login counts even when the page was closed meanwhile; only closing is skipped.
        if (!acceptServerUser(data)) {
          return;
        }
        if (accountPageOpen(self)) {
          closeAccountPage(self);
        }
      },
      [self](const std::string& message) {
        // The message needs an open page to appear over; a failure that arrives after closing is
        // dropped silently.
        if (accountPageOpen(self)) {
          alter(self, QString::fromStdString(message));
        }
      });
}

}  // namespace polarune::app
