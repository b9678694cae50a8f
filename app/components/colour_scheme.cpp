/*
 * Switches the application between its colour schemes. apply() first secures the platform's
 * palette, then sets the active scheme, the application palette and the style sheet, and emits
 * changed() last, so listeners find the new colours in place. schemePalette() builds a palette
 * from its arguments and the role colours without touching the application.
 */
#include "components/colour_scheme.h"

#include "components/app_style.h"

#include <QApplication>

namespace polarune::app {

ColourScheme& ColourScheme::instance() {
  static ColourScheme* scheme = new ColourScheme;
  return *scheme;
}

const QPalette& ColourScheme::platformPalette() {
  // Read once and kept: after apply() has set a palette, QApplication::palette() would return the
  // program's own colours.
  if (!havePlatform_) {
    platform_ = QApplication::palette();
    havePlatform_ = true;
  }
  return platform_;
}

QPalette ColourScheme::schemePalette(palette::Scheme scheme, const QPalette& platform) {
  using palette::roleColour;
  // Lightness runs from 0 to 255, so 128 splits it in the middle. A dark platform gets the full
  // set of colours below even in the light scheme.
  const bool platformLight = platform.color(QPalette::Window).lightness() >= 128;
  QPalette p = scheme == palette::Scheme::Light && platformLight ? platform : QPalette();
  const auto c = [scheme](const char* role) { return *roleColour(role, scheme); };
  if (scheme == palette::Scheme::Dark || !platformLight) {
    p.setColor(QPalette::Window, c("window"));
    p.setColor(QPalette::WindowText, c("text"));
    p.setColor(QPalette::Base, c("surface"));
    p.setColor(QPalette::AlternateBase, c("fieldDisabled"));
    p.setColor(QPalette::Text, c("text"));
    p.setColor(QPalette::Button, c("button"));
    p.setColor(QPalette::ButtonText, c("text"));
    p.setColor(QPalette::BrightText, c("onPrimary"));
    p.setColor(QPalette::ToolTipBase, c("chartTooltip"));
    p.setColor(QPalette::ToolTipText, c("onChartTooltip"));
    p.setColor(QPalette::PlaceholderText, c("secondaryText"));
    p.setColor(QPalette::Light, c("neutralStrong"));
    p.setColor(QPalette::Midlight, c("secondaryButton"));
    p.setColor(QPalette::Mid, c("neutral"));
    p.setColor(QPalette::Dark, c("statusBar"));
    p.setColor(QPalette::Shadow, Qt::black);
    // Set after the general colours, because setColor() without a group writes the disabled group
    // as well and would overwrite these.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      p.setColor(QPalette::Disabled, role, c("neutral"));
    }
  }
  p.setColor(QPalette::Highlight, c("primary"));
  p.setColor(QPalette::HighlightedText, c("onPrimary"));
  p.setColor(QPalette::Link, c("primaryText"));
  p.setColor(QPalette::LinkVisited, c("primaryText"));
  return p;
}

void ColourScheme::apply(palette::Scheme scheme) {
  const QPalette& platform = platformPalette();
  // applied_ lets the first call through even when the requested scheme is already the active one,
  // since no palette or sheet has been set yet.
  if (applied_ && scheme == palette::activeScheme()) return;
  applied_ = true;
  palette::setActiveScheme(scheme);
  QApplication::setPalette(schemePalette(scheme, platform));
  // Filling the sheet in anew repolishes every widget, so the styled ones take their colours.
  installAppStyleSheet();
  emit changed(scheme);
}

}  // namespace polarune::app
