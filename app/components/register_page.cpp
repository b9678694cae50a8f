/*
 * Builds the sign-up form, checks what was typed and posts it to the server. The constructor lays
 * out the fields with their error labels and connects the register button to submit(), which goes
 * on only when validate() finds nothing wrong. The callbacks of the request then close the page on
 * success or show the failure message over it. Both first ask whether the page is still open,
 * because the user can leave it while the request runs.
 */
#include "components/register_page.h"

#include "common/my_localizations.h"
#include "common/request.h"
#include "components/dialogs.h"
#include "components/login_page.h"
#include "components/my_text_field.h"
#include "components/pop_route.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

MyTextField* plainField(QWidget* parent, const QString& label, const char* name) {
  TextFieldDecoration d;
  d.label = label;
  d.border = TextFieldDecoration::Border::Underline;
  auto* field = new MyTextField(QString(), d, KeyboardType::Text, {}, {}, parent);
  field->setObjectName(name);
  return field;
}

}  // namespace

bool containsEmailAddress(const QString& text) {
  // \w is ASCII here (no Unicode properties): letters, digits and underscore.
  static const QRegularExpression pattern(QStringLiteral(
      R"([\w!#$%&'*+/=?^_`{|}~-]+(?:\.[\w!#$%&'*+/=?^_`{|}~-]+)*@(?:[\w](?:[\w-]*[\w])?\.)+[\w](?:[\w-]*[\w])?)"));
  return pattern.match(text).hasMatch();
}

RegisterPage::RegisterPage(QWidget* parent) : QWidget(parent) {
  setObjectName("registerPage");
  QVBoxLayout* layout = buildAccountFrame(this, app::tr("注册"));
  // The fields become children of the widget that carries the frame's layout, not of the page
  // itself.
  QWidget* list = layout->parentWidget();

  layout->addSpacing(5);
  userName_ = plainField(list, app::tr("用户名"), "userNameTextField");
  layout->addWidget(userName_);
  layout->addSpacing(5);
  email_ = plainField(list, app::tr("邮箱"), "emailTextField");
  layout->addWidget(email_);
  emailError_ = fieldError(list, "emailErrorLabel");
  layout->addWidget(emailError_);
  layout->addSpacing(5);
  phone_ = plainField(list, app::tr("手机号"), "phoneTextField");
  layout->addWidget(phone_);
  layout->addSpacing(5);
  password_ = passwordField(list, app::tr("密码"), "passwordTextField");
  passwordEye_ = addEye(password_, "passwordEyeAction");
  layout->addWidget(password_);
  passwordError_ = fieldError(list, "passwordErrorLabel");
  layout->addWidget(passwordError_);
  layout->addSpacing(5);
  confirm_ = passwordField(list, app::tr("确认密码"), "confirmTextField");
  confirmEye_ = addEye(confirm_, "confirmEyeAction");
  layout->addWidget(confirm_);
  confirmError_ = fieldError(list, "confirmErrorLabel");
  layout->addWidget(confirmError_);
  // Either eye runs the same toggle, so revealing the password reveals its confirmation too.
  for (QAction* eye : {passwordEye_, confirmEye_}) {
    connect(eye, &QAction::triggered, this, [this] { toggleEye(); });
  }

  layout->addSpacing(5);
  layout->addWidget(forgotPasswordRow(this));
  layout->addSpacing(5);
  QPushButton* reg = accountMainButton(list, app::tr("注册"), "registerButton");
  connect(reg, &QPushButton::clicked, this, [this] { submit(); });
  layout->addWidget(reg, 0, Qt::AlignHCenter);
  layout->addSpacing(16);
  layout->addWidget(
      accountLinkLine(list, app::tr("已注册？"), app::tr("点击登录"), "loginLinkButton", [this] {
        // The window is fetched before the page closes, so that opening the login page does not
        // depend on this one any more.
        QWidget* window = this->window();
        closeAccountPage(this);
        LoginPage::open(window);
      }));
  layout->addStretch(1);
}

PopRoute* RegisterPage::open(QWidget* context) {
  return pushAccountPage(context, new RegisterPage);
}

// The flag flips first, and the echo modes and icons are then derived from it, so the two fields
// cannot drift apart.
void RegisterPage::toggleEye() {
  passwordHidden_ = !passwordHidden_;
  const QLineEdit::EchoMode mode = passwordHidden_ ? QLineEdit::Password : QLineEdit::Normal;
  password_->lineEdit()->setEchoMode(mode);
  confirm_->lineEdit()->setEchoMode(mode);
  const QIcon icon = eyeIcon(this, passwordHidden_);
  passwordEye_->setIcon(icon);
  confirmEye_->setIcon(icon);
}

// Runs all the checks without stopping at the first failure, so each error label is refreshed on
// every attempt. An empty message stands for a check that passed.
bool RegisterPage::validate() {
  const bool emailOk = containsEmailAddress(email_->text());
  // Shown as it stands in both languages.
  showFieldError(emailError_, emailOk ? QString() : app::tr("请输入正确的邮箱地址"));
  const bool passwordOk = !password_->text().isEmpty();
  showFieldError(passwordError_, passwordOk ? QString() : app::tr("请输入密码"));
  QString confirmMessage;
  // Emptiness is tested before equality: with "abc" above, an empty confirmation asks for the
  // password, and "abd" reports a mismatch.
  if (confirm_->text().isEmpty()) {
    confirmMessage = app::tr("请输入密码");
  } else if (confirm_->text() != password_->text()) {
    confirmMessage = app::tr("2次输入的密码不一致");
  }
  showFieldError(confirmError_, confirmMessage);
  return emailOk && passwordOk && confirmMessage.isEmpty();
}

void RegisterPage::submit() {
  if (!validate()) {
    return;
  }
  // The confirmation stays local; only the password is sent. toStdString() gives UTF-8, so
  // non-ASCII names keep their characters.
  Request::Json params = {{"userName", userName_->text().toStdString()},
                          {"email", email_->text().toStdString()},
                          {"phoneNumber", phone_->text().toStdString()},
                          {"password", password_->text().toStdString()}};
  // An answer after the page closed changes nothing and shows nothing.
  Request::instance().post(
      this, "/m/api/register", params,
      [this](const std::optional<Request::Json>&) {
        if (accountPageOpen(this)) {
          closeAccountPage(this);
        }
      },
      [this](const std::string& message) {
        // The page stays open after a failure, so the user can correct the entries and submit
        // again.
        if (accountPageOpen(this)) {
          alter(this, QString::fromStdString(message));
        }
      });
}

}  // namespace polarune::app
