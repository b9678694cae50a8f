#pragma once

// The registration form, shown in a white 420 x 520 box over the main window. A successful
// registration only closes it; the user logs in afterwards.

#include <QAction>
#include <QLabel>
#include <QWidget>

namespace polarune::app {

class MyTextField;
class PopRoute;

// True when `text` contains an e-mail address anywhere in it (the pattern is not anchored).
bool containsEmailAddress(const QString& text);

class RegisterPage : public QWidget {
  Q_OBJECT

 public:
  explicit RegisterPage(QWidget* parent = nullptr);

  // Opens a fresh registration page over the window holding `context`.
  static PopRoute* open(QWidget* context);

  bool passwordHidden() const { return passwordHidden_; }

 private:
  bool validate();
  void submit();
  void toggleEye();

  MyTextField* userName_;
  MyTextField* email_;
  MyTextField* phone_;
  MyTextField* password_;
  MyTextField* confirm_;
  QLabel* emailError_;
  QLabel* passwordError_;
  QLabel* confirmError_;
  QAction* passwordEye_;
  QAction* confirmEye_;
  bool passwordHidden_ = true;  // one flag for both password fields
};

}  // namespace polarune::app
