// The settings entries' icons, drawn in one line style (round strokes on a 24-unit grid)
// in one ink, so they read alike and stay sharp at any pixel ratio.
#pragma once

#include <QColor>
#include <QPixmap>

namespace polarune::app {

enum class SettingsIcon {
  AutoConnect,
  Language,
  Font,
  Sync,
  FactoryReset,
  SystemInfo,
  Alerts,
  Scripting,
  Rules,
  Version,
  Chevron,
};

QPixmap settingsIcon(SettingsIcon which, int size, const QColor& ink);

}  // namespace polarune::app
