/*
 * Builds a message box with a confirm button and, for questions, a cancel button, then either
 * opens it or answers it from a preset reply. The public dialog functions share one path: build
 * the widgets, connect the confirm button, hand the result to present(). The connection has to
 * come before present(), because with a preset reply the click happens inside that call. The
 * preset reply and the record of answered dialogs are shared by the whole process and stay until
 * they are changed or cleared.
 */
#include "components/dialogs.h"

#include "components/confirm_dialog.h"

#include "common/global.h"
#include "common/my_localizations.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

// With no value here dialogs are opened for the user; gShown grows only while a value is set.
std::optional<DialogSeam::Reply> gPresetReply;
std::vector<DialogSeam::Shown> gShown;

// Title, message and action texts follow the chosen font; "" or none keeps the default.
QFont dialogFont(const QWidget* context) {
  QFont f = context ? context->font() : QFont();
  const std::optional<std::string>& code = Global::instance().config.fontCode;
  if (code && !code->empty()) {
    f.setFamily(QString::fromStdString(*code));
  }
  return f;
}

// Both buttons are children of the dialog and die with it; cancel is null when the dialog was
// built without one.
struct Built {
  QDialog* dialog;
  QPushButton* confirm;
  QPushButton* cancel;
};

Built build(QWidget* context, const QString& name, const QString& message, bool withCancel) {
  // The parent is the context's whole window, since window modality blocks the parent's window and
  // not a single widget.
  auto* dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(name);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  const QFont font = dialogFont(context);
  dialog->setFont(font);
  const QString title = app::tr("提示");
  dialog->setWindowTitle(title);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 20, 24, 12);
  layout->setSpacing(0);
  auto* titleLabel = new QLabel(title, dialog);
  titleLabel->setObjectName("titleLabel");
  QFont titleFont = font;
  titleFont.setPointSizeF(font.pointSizeF() * 1.4);
  titleFont.setBold(true);
  titleLabel->setFont(titleFont);
  layout->addWidget(titleLabel);
  layout->addSpacing(10);
  auto* messageLabel = new QLabel(message, dialog);
  messageLabel->setObjectName("messageLabel");
  messageLabel->setAlignment(Qt::AlignCenter);
  messageLabel->setWordWrap(true);
  // Shown exactly as passed, never read as markup.
  messageLabel->setTextFormat(Qt::PlainText);
  messageLabel->setMinimumWidth(260);
  layout->addWidget(messageLabel);
  layout->addSpacing(16);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  QPushButton* cancel = nullptr;
  if (withCancel) {
    cancel = new QPushButton(app::tr("取消"), dialog);
    cancel->setObjectName("cancelButton");
    cancel->setFlat(true);
    // Cancelling means the same in each dialog, so it is connected here; the confirm button is
    // left to the caller, whose action differs.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancel);
  }
  auto* confirm = new QPushButton(app::tr("确定"), dialog);
  confirm->setObjectName("confirmButton");
  confirm->setFlat(true);
  confirm->setDefault(true);
  actions->addWidget(confirm);
  layout->addLayout(actions);
  return {dialog, confirm, cancel};
}

void present(const Built& b, const QString& message) {
  if (!gPresetReply) {
    b.dialog->open();
    return;
  }
  QStringList actions;
  if (b.cancel) {
    actions << b.cancel->text();
  }
  actions << b.confirm->text();
  gShown.push_back({b.dialog->windowTitle(), message, actions});
  // A Cancel reply to a dialog without a cancel button falls back to confirm, so an alter() box is
  // answered under either preset.
  QPushButton* answer =
      *gPresetReply == DialogSeam::Reply::Cancel && b.cancel ? b.cancel : b.confirm;
  answer->click();
  // Never shown, so closing did not delete it.
  b.dialog->deleteLater();
}

}  // namespace

void alter(QWidget* context, const QString& message) {
  const Built b = build(context, "alterDialog", message, false);
  QObject::connect(b.confirm, &QPushButton::clicked, b.dialog, &QDialog::accept);
  present(b, message);
}

void alterConfirm(QWidget* context, std::function<void()> onConfirm) {
  askConfirm(context, app::tr("你确认恢复出厂设置?"), std::move(onConfirm));
}

void askConfirm(QWidget* context, const QString& message, std::function<void()> onConfirm) {
  const Built b = build(context, "alterConfirmDialog", message, true);
  // The dialog pointer is copied into the lambda because b is gone by the time a user clicks. An
  // empty onConfirm just closes the dialog.
  QObject::connect(b.confirm, &QPushButton::clicked, b.dialog,
                   [dialog = b.dialog, onConfirm = std::move(onConfirm)] {
                     if (onConfirm) {
                       onConfirm();
                     }
                     dialog->accept();
                   });
  present(b, message);
}

void DialogSeam::setPresetReply(std::optional<Reply> reply) { gPresetReply = reply; }
std::optional<DialogSeam::Reply> DialogSeam::presetReply() { return gPresetReply; }
const std::vector<DialogSeam::Shown>& DialogSeam::shown() { return gShown; }
void DialogSeam::clearShown() { gShown.clear(); }

}  // namespace polarune::app
