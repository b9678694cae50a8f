#pragma once

// The keyboard-focus ring of the widgets that paint themselves (the style sheet gives the
// styled ones theirs): a 2 px line just inside `rect`, drawn only while `widget` has the
// focus.

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace polarune::app {

// On the page: dark enough to stand out from the window and the white panels.
inline const QColor kFocusRingOnPage(0x0D, 0x47, 0xA1);
// On the theme's blue: the ring goes inside the button in white.
inline const QColor kFocusRingOnPrimary(0xFF, 0xFF, 0xFF);

void paintFocusRing(QPainter& p, const QWidget* widget, const QRectF& rect, double radius,
                    const QColor& colour);

}  // namespace polarune::app
