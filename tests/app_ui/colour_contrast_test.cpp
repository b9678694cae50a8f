// Every text and sign of the colour roles against what it is drawn on, by WCAG 2.1's relative
// luminance: 4.5 : 1 for text, 3 : 1 for large text, signs, icons, edges and focus rings.
// "window" is the window colour of the palette the program runs with (the platform style's).
#include "components/palette_roles.h"

#include <QApplication>
#include <QPalette>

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

QColor named(const char* role) {
  if (qstrcmp(role, "window") == 0) {
    return QApplication::palette().color(QPalette::Window);
  }
  return palette::roleColour(role).value_or(QColor(Qt::magenta));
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

TEST(ColourContrastTest, EveryPairReachesItsMinimum) {
  for (const palette::ColourPair& pair : palette::kColourPairs) {
    if (pair.minimum <= 0) {
      continue;
    }
    QColor background = named(pair.background);
    if (background.alpha() < 255) {
      background = over(background, *pair.over ? named(pair.over) : named("window"));
    }
    const QColor foreground = over(named(pair.foreground), background);
    const double ratio = contrast(foreground, background);
    EXPECT_GE(ratio, pair.minimum)
        << pair.foreground << " on " << pair.background << " (" << pair.where
        << "): " << foreground.name().toStdString() << " on " << background.name().toStdString();
    if (qEnvironmentVariableIsSet("POLARUNE_CONTRAST_TABLE")) {
      std::printf("| %s | %s | %s | %.2f | %.1f |\n", pair.foreground, pair.background, pair.where,
                  ratio, pair.minimum);
    }
  }
}

}  // namespace
