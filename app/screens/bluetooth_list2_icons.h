#pragma once

// The device list's two pictures, drawn here so that they need no icon theme: the
// Bluetooth rune and the refresh arrow.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace polarune::app {

QPixmap bluetoothIcon(int size, const QColor& color);
QIcon refreshIcon(int size, const QColor& color);

}  // namespace polarune::app
