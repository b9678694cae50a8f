#pragma once
// Setters that leave a widget alone when it shows that text already. Qt sends a change event
// for every tooltip set, and tells the accessibility bridge (and through it every screen
// reader listening) of every name or description set, whether the text changed or not. The
// status bar and its marks are refreshed at every loop tick, mostly with the same texts.
#include <QString>
#include <QWidget>

namespace polarune::app {

inline void setToolTipIfNew(QWidget* widget, const QString& text) {
  if (widget->toolTip() != text) widget->setToolTip(text);
}

inline void setAccessibleNameIfNew(QWidget* widget, const QString& text) {
  if (widget->accessibleName() != text) widget->setAccessibleName(text);
}

inline void setAccessibleDescriptionIfNew(QWidget* widget, const QString& text) {
  if (widget->accessibleDescription() != text) widget->setAccessibleDescription(text);
}

}  // namespace polarune::app
