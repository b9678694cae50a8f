/*
 * Drives the carousel with pictures written to a temporary directory and passed as file URLs, so
 * loading needs no server. Loading is asynchronous: the tests wait for imageLoaded, which also
 * arrives for a picture that cannot be found, before they look at pixmaps or the drawn strip. The
 * last test renders the placeholder alone, in Chinese and then in English, by changing the global
 * language and translation table, and puts both back at the end.
 */
#include "components/carousel.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "components/palette_roles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <set>

using namespace polarune::app;

namespace {

// The picture is 84 x 15, a tenth of the 840 x 150 strip each way, so it has the same proportions.
// PNG is lossless, which lets the tests compare colours exactly.
QString writePicture(const QTemporaryDir& dir, const QString& name, QColor color) {
  QPixmap pm(84, 15);
  pm.fill(color);
  const QString path = dir.filePath(name);
  pm.save(path, "PNG");
  return QUrl::fromLocalFile(path).toString();
}

}  // namespace

TEST(CarouselTest, LoadsPicturesAndStepsBothWaysWithoutAdvancingByItself) {
  QTemporaryDir dir;
  const QString a = writePicture(dir, "a.png", Qt::red);
  const QString b = writePicture(dir, "b.png", Qt::blue);
  const QString missing = QUrl::fromLocalFile(dir.filePath("none.png")).toString();
  Carousel c;
  c.resize(840, 150);
  QSignalSpy loaded(&c, &Carousel::imageLoaded);
  c.setImageUrls({a, missing, b});
  // One wait() may cover several signals, so the loop goes by the count. If a signal never comes,
  // wait() times out and the ASSERT ends the test.
  while (loaded.count() < 3) {
    ASSERT_TRUE(loaded.wait());
  }
  EXPECT_EQ(c.loadedPixmap(0).toImage().pixelColor(0, 0), QColor(Qt::red));
  // The missing picture keeps its slot: index 1 is empty and b stays at index 2.
  EXPECT_TRUE(c.loadedPixmap(1).isNull());
  EXPECT_EQ(c.loadedPixmap(2).toImage().pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(c.currentIndex(), 0);
  QTest::mouseClick(c.findChild<QToolButton*>("carouselPreviousButton"), Qt::LeftButton);
  // Stepping back from 0 wraps to 2; the two steps forward then go 2 → 0 → 1, ending on the slot
  // whose picture is missing.
  EXPECT_EQ(c.currentIndex(), 2);
  QTest::mouseClick(c.findChild<QToolButton*>("carouselNextButton"), Qt::LeftButton);
  QTest::mouseClick(c.findChild<QToolButton*>("carouselNextButton"), Qt::LeftButton);
  EXPECT_EQ(c.currentIndex(), 1);
}

// A picture that did not arrive shows the locally drawn 840 x 150 placeholder.
TEST(CarouselTest, MissingPictureShowsThePlaceholder) {
  QTemporaryDir dir;
  Carousel c;
  c.resize(840, 150);
  QSignalSpy loaded(&c, &Carousel::imageLoaded);
  c.setImageUrls({QUrl::fromLocalFile(dir.filePath("none.png")).toString()});
  ASSERT_TRUE(loaded.wait());
  EXPECT_FALSE(loaded.front().at(1).toBool());
  EXPECT_EQ(Carousel::placeholder().size(), QSize(840, 150));
  // The carousel was resized to exactly the placeholder's size, so the same pixel position can be
  // compared in both images.
  const QImage shown = c.grab().toImage();
  const QImage expected = Carousel::placeholder().toImage();
  EXPECT_EQ(shown.pixelColor(5, 5), expected.pixelColor(5, 5));
  EXPECT_TRUE(c.findChild<QToolButton*>("carouselNextButton")->isHidden());
}

// With no server the strip shows a drawn banner, not a grey box with its size written on it:
// a picture of many colours, its words in the language in use.
TEST(CarouselTest, PlaceholderIsADrawnBannerInTheCurrentLanguage) {
  // With the defaults restored and no table loaded, the banner's words appear as their Chinese
  // keys.
  Global::instance().reset();
  MyLocalizations::instance().clear();
  const QImage chinese = Carousel::placeholder().toImage();
  std::set<QRgb> colours;
  // Every third pixel each way gives 280 x 50 = 14000 samples, plenty to tell a drawn picture from
  // a flat box.
  for (int y = 0; y < chinese.height(); y += 3) {
    for (int x = 0; x < chinese.width(); x += 3) colours.insert(chinese.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 200u);
  EXPECT_NE(chinese.pixelColor(5, 5), palette::kBannerPlaceholder);

  MyLocalizations::instance().setTable(
      "en", {{"静音水泵，水流稳定", "Quiet pump, steady flow"},
             {"风扇随温度调速，双冷板一目了然", "Fans follow the heat"}});
  Global::instance().config.langCode = "en";
  const QImage english = Carousel::placeholder().toImage();
  EXPECT_EQ(english.size(), QSize(840, 150));
  // The art is the same; the words differ.
  EXPECT_EQ(english.copy(0, 0, 380, 150), chinese.copy(0, 0, 380, 150));
  // The words lie in the right part, from x = 400 to the edge at 840. The strip from 380 to 399 is
  // left out of both comparisons.
  EXPECT_NE(english.copy(400, 0, 440, 150), chinese.copy(400, 0, 440, 150));
  Global::instance().reset();
  MyLocalizations::instance().clear();
}
