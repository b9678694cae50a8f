#pragma once

// A question with "取消" and "确定" (components/dialogs.h, with the same preset-reply seam):
// "取消" closes it, "确定" runs onConfirm and then closes it. The message is shown as passed.

#include <QString>
#include <QWidget>

#include <functional>

namespace polarune::app {

void askConfirm(QWidget* context, const QString& message, std::function<void()> onConfirm);

}  // namespace polarune::app
