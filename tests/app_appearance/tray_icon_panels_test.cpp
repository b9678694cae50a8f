// The tray icon's drawn states on the panels desktops use, light and dark, under either colour
// scheme of the window: the mark stands out from the panel 3 : 1 (by its ring on a dark panel,
// by its fill on a light one), and the fan or the alert sign stands out from the fill.
#include "background/tray_icon.h"
#include "components/colour_scheme.h"
#include "components/palette_roles.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace polarune::app;

namespace {

double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(const QColor& c) {
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(TrayIconPanelsTest, EveryStateStandsOutOnLightAndDarkPanels) {
  const QColor panels[] = {QColor(0x00, 0x00, 0x00), QColor(0x30, 0x30, 0x30),
                           QColor(0xDF, 0xDF, 0xDF), QColor(0xFF, 0xFF, 0xFF)};
  const std::pair<TrayIcon::Look, const char*> looks[] = {
      {TrayIcon::Look::Cooling, "cooling"},
      {TrayIcon::Look::NotConnected, "not connected"},
      {TrayIcon::Look::Alert, "alert"}};
  constexpr int kSize = 32;
  for (const auto scheme : {palette::Scheme::Light, palette::Scheme::Dark}) {
    ColourScheme::instance().apply(scheme);
    for (const auto& [look, name] : looks) {
      const QImage icon = TrayIcon::drawIcon(look).pixmap(kSize).toImage();
      ASSERT_EQ(icon.width(), kSize);
      for (const QColor& panel : panels) {
        SCOPED_TRACE(std::string(name) + " on " + panel.name().toStdString() +
                     (scheme == palette::Scheme::Dark ? " (dark scheme)" : " (light scheme)"));
        QImage shown(kSize, kSize, QImage::Format_RGB32);
        shown.fill(panel);
        QPainter(&shown).drawImage(0, 0, icon);
        // Along the middle row from the left: the first opaque pixel is the ring, a few
        // pixels further in the fill.
        const int y = kSize / 2;
        int edge = 0;
        while (edge < kSize && qAlpha(icon.pixel(edge, y)) < 255) ++edge;
        ASSERT_LT(edge + 4, kSize / 2);
        const QColor ring = shown.pixelColor(edge, y);
        const QColor fill = shown.pixelColor(edge + 4, y);
        EXPECT_GE(std::max(contrast(ring, panel), contrast(fill, panel)), 3.0)
            << "ring " << ring.name().toStdString() << ", fill " << fill.name().toStdString();
        // The sign: the blades meet in the middle; the alert's stroke runs down the middle.
        const QColor sign =
            shown.pixelColor(kSize / 2, look == TrayIcon::Look::Alert ? kSize * 2 / 5 : kSize / 2);
        EXPECT_GE(contrast(sign, fill), 3.0)
            << "sign " << sign.name().toStdString() << ", fill " << fill.name().toStdString();
      }
    }
  }
  ColourScheme::instance().apply(palette::Scheme::Light);
}

}  // namespace
