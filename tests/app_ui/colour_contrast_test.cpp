// Every text and sign of the colour roles against what it is drawn on, by WCAG 2.1's relative
// luminance: 4.5 : 1 for text, 3 : 1 for large text, signs, icons, edges and focus rings.
// Both schemes: "window" is each scheme's window colour (the light one is the platform style's).
#include "components/palette_roles.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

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

// `top` laid over the opaque `below`, as the screen shows it.
QColor over(const QColor& top, const QColor& below) {
  const double a = top.alphaF();
  return QColor::fromRgbF(static_cast<float>(top.redF() * a + below.redF() * (1 - a)),
                          static_cast<float>(top.greenF() * a + below.greenF() * (1 - a)),
                          static_cast<float>(top.blueF() * a + below.blueF() * (1 - a)));
}

QColor named(const char* role, palette::Scheme scheme) {
  return palette::roleColour(role, scheme).value_or(QColor(Qt::magenta));
}

// The published figures of the measure itself.
TEST(ColourContrastTest, MeasureGivesWcagsFigures) {
  EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(contrast(Qt::white, Qt::white), 1.0, 1e-9);
  EXPECT_NEAR(contrast(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
  EXPECT_NEAR(contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
  EXPECT_EQ(over(QColor(0, 0, 0, 0), Qt::white), QColor(Qt::white));
  EXPECT_EQ(over(QColor(0, 0, 0, 255), Qt::white), QColor(Qt::black));
}

TEST(ColourContrastTest, EveryPairReachesItsMinimumInBothSchemes) {
  for (const auto scheme : {palette::Scheme::Light, palette::Scheme::Dark}) {
    const char* schemeName = scheme == palette::Scheme::Light ? "light" : "dark";
    for (const palette::ColourPair& pair : palette::kColourPairs) {
      if (pair.minimum <= 0) {
        continue;
      }
      QColor background = named(pair.background, scheme);
      if (background.alpha() < 255) {
        background = over(background, named(*pair.over ? pair.over : "window", scheme));
      }
      const QColor foreground = over(named(pair.foreground, scheme), background);
      const double ratio = contrast(foreground, background);
      EXPECT_GE(ratio, pair.minimum)
          << schemeName << ": " << pair.foreground << " on " << pair.background << " ("
          << pair.where << "): " << foreground.name().toStdString() << " on "
          << background.name().toStdString();
      if (qEnvironmentVariableIsSet("POLARUNE_CONTRAST_TABLE")) {
        std::printf("| %s | %s | %s | %s | %.2f | %.1f |\n", schemeName, pair.foreground,
                    pair.background, pair.where, ratio, pair.minimum);
      }
    }
  }
}

// The light scheme's window is the platform style's own, which the program keeps.
TEST(ColourContrastTest, LightWindowIsThePlatformStyles) {
  EXPECT_EQ(named("window", palette::Scheme::Light),
            QApplication::style()->standardPalette().color(QPalette::Window));
}

}  // namespace
