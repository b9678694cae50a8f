#include "components/my_text_field.h"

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
  label_->setVisible(!decoration.label.isEmpty());
  edit_->setPlaceholderText(decoration.hint);
  switch (decoration.border) {
    case TextFieldDecoration::Border::Outline:
      edit_->setStyleSheet(
          "QLineEdit{border:1px solid #9E9E9E;border-radius:4px;padding:4px;}"
          "QLineEdit:focus{border-color:#2196F3;}"
          "QLineEdit:disabled{color:#9E9E9E;background:#F2F2F2;}");
      break;
    case TextFieldDecoration::Border::Underline:
      edit_->setStyleSheet(
          "QLineEdit{border:none;border-bottom:1px solid #9E9E9E;padding:4px;"
          "background:transparent;}"
          "QLineEdit:focus{border-bottom-color:#2196F3;}"
          "QLineEdit:disabled{color:#9E9E9E;}");
      break;
    case TextFieldDecoration::Border::None:
      edit_->setStyleSheet(
          "QLineEdit{border:none;padding:4px;background:transparent;}"
          "QLineEdit:disabled{color:#9E9E9E;}");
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
  if (watched == edit_ && event->type() == QEvent::FocusOut && onFocusLost_) {
    onFocusLost_(edit_->text());
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace polarune::app
