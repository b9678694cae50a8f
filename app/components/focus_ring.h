#pragma once

// The keyboard-focus ring of the widgets that paint themselves (the style sheet gives the
// styled ones theirs): a 2 px line just inside `rect`, drawn only while `widget` has the
// focus.

#include "components/palette_roles.h"

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace polarune::app {

// On the page: the focus colour. On the theme's blue the ring goes inside the button, in
// the colour of the button's text.
inline const QColor& kFocusRingOnPage = palette::kFocusRing;
inline const QColor& kFocusRingOnPrimary = palette::kOnPrimary;

void paintFocusRing(QPainter& p, const QWidget* widget, const QRectF& rect, double radius,
                    const QColor& colour);

}  // namespace polarune::app
