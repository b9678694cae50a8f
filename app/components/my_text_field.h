#pragma once

// A text field that reports every edit and every loss of focus, with its text centred. The
// label sits above the entry; the hint shows while the entry is empty.
//
// Both callbacks run while the entry is still handling its event: an owner that rebuilds in
// them must let go of old fields with deleteLater, never delete them at once.

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <functional>

namespace polarune::app {

struct TextFieldDecoration {
  enum class Border { Outline, Underline, None };
  QString label;
  QString hint;
  Border border = Border::Outline;
};

enum class KeyboardType { Text, SignedDecimal };

class MyTextField : public QWidget {
  Q_OBJECT

 public:
  explicit MyTextField(QWidget* parent = nullptr);
  MyTextField(const QString& text, TextFieldDecoration decoration, KeyboardType keyboard,
              std::function<void(const QString&)> onChanged,
              std::function<void(const QString&)> onFocusLost, QWidget* parent = nullptr);

  QString text() const { return edit_->text(); }
  // Sets the text without calling on-changed: only the user's edits are reported.
  void setText(const QString& text);
  void setDecoration(const TextFieldDecoration& decoration);
  void setKeyboardType(KeyboardType keyboard);
  void setTextStyle(const QFont& font);
  void setOnChanged(std::function<void(const QString&)> f) { onChanged_ = std::move(f); }
  void setOnFocusLost(std::function<void(const QString&)> f) { onFocusLost_ = std::move(f); }
  void setFieldEnabled(bool enabled) { edit_->setEnabled(enabled); }

  QLineEdit* lineEdit() const { return edit_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* label_;
  QLineEdit* edit_;
  std::function<void(const QString&)> onChanged_;
  std::function<void(const QString&)> onFocusLost_;
};

}  // namespace polarune::app
