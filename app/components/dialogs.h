#pragma once

// The two message dialogs every screen uses. Both return at once; the dialog stays up,
// window-modal, until the user answers it.
//
// Tests and tools that must never wait for a person set a preset reply: each dialog is then
// built as usual, recorded, and answered at once by pressing its own button.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace polarune::app {

// A message dialog: the title "提示", the message exactly as passed, one action "确定".
void alter(QWidget* context, const QString& message);

// The factory-reset confirmation: "取消" closes it, "确定" runs onConfirm and then closes it.
void alterConfirm(QWidget* context, std::function<void()> onConfirm);

class DialogSeam {
 public:
  enum class Reply { Confirm, Cancel };

  struct Shown {
    QString title;
    QString message;
    QStringList actions;
  };

  // While set, dialogs are answered with this reply and never shown.
  static void setPresetReply(std::optional<Reply> reply);
  static std::optional<Reply> presetReply();
  // The dialogs answered while a preset reply was set, oldest first.
  static const std::vector<Shown>& shown();
  static void clearShown();
};

}  // namespace polarune::app
