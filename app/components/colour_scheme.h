#pragma once
// The one switch between the light and the dark colour scheme. apply() makes the colour roles
// (palette_roles.h) hold the scheme, gives the application a palette of the same colours for
// what the platform style draws, fills the style sheet in anew and tells the widgets that draw
// themselves or keep pictures of their colours (changed()), so the whole window repaints.
//
// The light scheme keeps the platform's own palette when it is a light one, so a desktop that
// says nothing sees the program as it always looked.
#include <QObject>
#include <QPalette>

#include "components/palette_roles.h"

namespace polarune::app {

class ColourScheme : public QObject {
  Q_OBJECT

 public:
  static ColourScheme& instance();

  // Draws the whole interface in `scheme`; nothing happens when it is already the one shown.
  void apply(palette::Scheme scheme);
  palette::Scheme scheme() const { return palette::activeScheme(); }
  // Whether apply() ran once (before that, the widgets show the platform's palette).
  bool applied() const { return applied_; }

  // The platform's palette as it was before the program changed it (its window lightness is
  // what following the desktop falls back to).
  const QPalette& platformPalette();

  // The palette the platform style draws with in `scheme`.
  static QPalette schemePalette(palette::Scheme scheme, const QPalette& platform);

 signals:
  void changed(palette::Scheme scheme);

 private:
  ColourScheme() = default;
  bool havePlatform_ = false;
  bool applied_ = false;
  QPalette platform_;
};

// Calls `redraw` on `owner` whenever the scheme changes (for as long as `owner` lives).
template <class Owner, class Fn>
void onColourSchemeChange(Owner* owner, Fn redraw) {
  QObject::connect(&ColourScheme::instance(), &ColourScheme::changed, owner,
                   [owner, redraw] { redraw(owner); });
}

}  // namespace polarune::app
