// The interface's one style sheet: colours, radii and type sizes of the styled widgets, by
// object name and by the "role" property. Its colours are named roles (palette_roles.h).
#pragma once

#include <QString>

class QWidget;

namespace polarune::app {

// The style sheet with every @role replaced by its colour.
QString appStyleSheet();

// Sets the style sheet on the application; call once, before the first widget is shown.
void installAppStyleSheet();

// Gives `widget` a role the style sheet draws it by, and draws it anew when that changes.
void setStyleRole(QWidget* widget, const char* role);

// Draws a shown widget anew after a property the style sheet selects by has changed, keeping
// its font.
void repolish(QWidget* widget);

}  // namespace polarune::app
