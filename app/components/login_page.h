#pragma once

// The login form, shown in a white 420 x 520 box over the main window. A successful login
// makes the server's user record the logged-in user; the page can replace itself by the
// registration form.

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace polarune::app {

class MyTextField;
class PopRoute;

// Wraps `page` in the centred white 420 x 520 box the account forms use and pushes it as a
// route over the window that holds `context`.
PopRoute* pushAccountPage(QWidget* context, QWidget* page);

// Builds the frame both account forms share: the 30-px header with its close button, the
// grey backdrop, and a scrolling list with the title and its bar. Returns the list's layout,
// to which the owner adds its fields and buttons.
QVBoxLayout* buildAccountFrame(QWidget* page, const QString& title);

// The eye drawn at the end of a password field, grey or in the normal icon colour.
QIcon eyeIcon(const QWidget* page, bool grey);

// A password field (label `label`) with its eye action at the end.
MyTextField* passwordField(QWidget* parent, const QString& label, const char* name);
QAction* addEye(MyTextField* field, const char* name);

// The blue 270 x 45 main button with fully rounded ends, centred in its row.
QPushButton* accountMainButton(QWidget* parent, const QString& text, const char* name);
// The right-aligned grey "忘记密码？" button; pressing it closes `page`.
QWidget* forgotPasswordRow(QWidget* page);
// The centred line "<prefix><green link>"; the link runs onTap.
QWidget* accountLinkLine(QWidget* parent, const QString& prefix, const QString& link,
                         const char* linkName, std::function<void()> onTap);

// A message line under a field, hidden while there is nothing to say.
QLabel* fieldError(QWidget* parent, const char* name);
void showFieldError(QLabel* label, const QString& message);

class LoginPage : public QWidget {
  Q_OBJECT

 public:
  explicit LoginPage(QWidget* parent = nullptr);

  // Opens a fresh login page over the window holding `context`.
  static PopRoute* open(QWidget* context);

  bool passwordHidden() const { return passwordHidden_; }

 private:
  bool validate();
  void submit();
  void toggleEye();

  MyTextField* account_;
  MyTextField* password_;
  QLabel* accountError_;
  QLabel* passwordError_;
  QAction* eye_;
  bool passwordHidden_ = true;
  QString username_;
  QString savedPassword_;
};

// True while `page` sits in a route that has not been popped (or in no route at all).
bool accountPageOpen(const QWidget* page);
// Pops the route holding `page`, if it is the window's top route.
void closeAccountPage(QWidget* page);

}  // namespace polarune::app
