/*
 * Joins a label and a line edit in one widget and passes the user's actions on to two optional
 * callbacks. Typing arrives through the line edit's textEdited signal, loss of focus through an
 * event filter that the constructor installs on it. The constructor also goes through the
 * decoration and keyboard setters, so a new field and a later change take the same path.
 */
#include "components/my_text_field.h"
#include "components/app_style.h"

#include <QEvent>
#include <QVBoxLayout>

namespace polarune::app {

MyTextField::MyTextField(QWidget* parent)
    : MyTextField({}, {}, KeyboardType::Text, nullptr, nullptr, parent) {}

MyTextField::MyTextField(const QString& text, TextFieldDecoration decoration, KeyboardType keyboard,
                         std::function<void(const QString&)> onChanged,
                         std::function<void(const QString&)> onFocusLost, QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(this)),
      edit_(new QLineEdit(text, this)),
      onChanged_(std::move(onChanged)),
      onFocusLost_(std::move(onFocusLost)) {
  setObjectName("myTextField");
  label_->setObjectName("myTextFieldLabel");
  edit_->setObjectName("myTextFieldLineEdit");
  edit_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(label_);
  layout->addWidget(edit_);
  setFocusProxy(edit_);
  // A screen reader names the field by its label, unless it is given a name of its own.
  label_->setBuddy(edit_);
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (onChanged_) {
      onChanged_(t);
    }
  });
  edit_->installEventFilter(this);
  setDecoration(decoration);
  setKeyboardType(keyboard);
}

void MyTextField::setText(const QString& text) { edit_->setText(text); }

void MyTextField::setDecoration(const TextFieldDecoration& decoration) {
  label_->setText(decoration.label);
  // A hidden label takes no room in the layout, so a field without a label is just its entry.
  label_->setVisible(!decoration.label.isEmpty());
  edit_->setPlaceholderText(decoration.hint);
  switch (decoration.border) {
    case TextFieldDecoration::Border::Outline:
      setStyleRole(edit_, "outline");
      break;
    case TextFieldDecoration::Border::Underline:
      setStyleRole(edit_, "underline");
      break;
    case TextFieldDecoration::Border::None:
      setStyleRole(edit_, "bare");
      break;
  }
}

void MyTextField::setKeyboardType(KeyboardType keyboard) {
  // A hint for on-screen keyboards only: what a text means is the owner's business.
  edit_->setInputMethodHints(keyboard == KeyboardType::SignedDecimal ? Qt::ImhFormattedNumbersOnly
                                                                     : Qt::ImhNone);
}

void MyTextField::setTextStyle(const QFont& font) { edit_->setFont(font); }

bool MyTextField::eventFilter(QObject* watched, QEvent* event) {
  // Runs on each FocusOut whatever its reason, so also when the window is deactivated or the text
  // is unchanged.
  if (watched == edit_ && event->type() == QEvent::FocusOut && onFocusLost_) {
    onFocusLost_(edit_->text());
  }
  // The base class returns false, so the line edit still handles the event itself; returning true
  // here would keep it from ever seeing the loss of focus.
  return QWidget::eventFilter(watched, event);
}

}  // namespace polarune::app
