#pragma once
// The default banners, drawn: one part of the cooler each on a coloured sky, with a headline
// and a short line beside it, 840 x 150. The account server compiles them in as its default
// pictures (drawn at build time by polarune-banner-art); the home page draws one itself when
// no server answers. Qt Gui only, so the build tool can use it too.
#include <QImage>
#include <QString>

class QPainter;

namespace polarune::app::banner {

constexpr int kWidth = 840;
constexpr int kHeight = 150;
// How many pictures there are (0 the pump, 1 the radiator and fans, 2 the cold plates).
constexpr int kCount = 3;

// Picture `index` (0 .. kCount - 1) with the two texts, the headline as large as fits.
QImage draw(int index, const QString& headline, const QString& subline);
// The same picture painted straight onto `p`, in a 0,0 .. kWidth,kHeight frame: nothing is
// kept once it is on the screen.
void paint(QPainter& p, int index, const QString& headline, const QString& subline);

}  // namespace polarune::app::banner
