/*
 * Paints the built-in banner pictures with plain QPainter calls. An index picks a scene, made of
 * two background colours and an art function. paint() fills the background, runs the art clipped
 * to the left part, then fits two lines of text beside it. draw() does the same into a new image.
 * Coordinates are fixed pixels, so art, clip and text positions must be changed together.
 */
#include "components/banner_art.h"

#include "components/interface_fonts.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace polarune::app::banner {

namespace {

// The lines start beside the picture and end clear of the strip's right-hand arrow.
constexpr int kTextWidth = 370;

const QColor kInk(0xFF, 0xFF, 0xFF);
const QColor kMetal(0xCF, 0xD8, 0xDC);
const QColor kMetalDark(0x78, 0x90, 0x9C);
const QColor kCoolant(0x4F, 0xC3, 0xF7);

struct Scene {
  QColor from;
  QColor to;
  // Art functions may leave pen and brush changed; paint() restores the painter after the call.
  void (*art)(QPainter&);  // drawn in the left 360 px
};

QPen outline(const QColor& c, qreal w) {
  return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A tube from a to b, bending through c.
void tube(QPainter& p, QPointF a, QPointF c, QPointF b) {
  // The same path is stroked twice: 9 px dark, then 4 px in the coolant's colour, which leaves a
  // wall of 2.5 px on each side. The order matters, as the wide stroke would hide the narrow one.
  QPainterPath path(a);
  path.quadTo(c, b);
  p.setBrush(Qt::NoBrush);
  p.setPen(outline(QColor(0x26, 0x32, 0x38), 9));
  p.drawPath(path);
  p.setPen(outline(kCoolant, 4));
  p.drawPath(path);
}

void fan(QPainter& p, QPointF centre, qreal r) {
  p.setPen(outline(kMetalDark, 2));
  p.setBrush(QColor(0x37, 0x47, 0x4F));
  p.drawEllipse(centre, r, r);
  p.setPen(Qt::NoPen);
  p.setBrush(kMetal);
  for (int i = 0; i < 7; ++i) {
    // Each blade is drawn around the origin in its own saved state, so the turns of about 51.4
    // degrees do not add up on top of each other.
    p.save();
    p.translate(centre);
    p.rotate(i * 360.0 / 7);
    QPainterPath blade;
    blade.moveTo(0, -r * 0.18);
    blade.cubicTo(r * 0.35, -r * 0.5, r * 0.55, -r * 0.3, r * 0.85, -r * 0.05);
    blade.cubicTo(r * 0.55, r * 0.05, r * 0.3, r * 0.02, 0, r * 0.12);
    blade.closeSubpath();
    p.drawPath(blade);
    p.restore();
  }
  // Drawn last to cover the blade roots: they reach 0.18 r from the centre, the hub 0.2 r.
  p.setBrush(kMetalDark);
  p.drawEllipse(centre, r * 0.2, r * 0.2);
}

void pumpArt(QPainter& p) {
  // The tubes come before the block, which starts at x 130 and so hides their ends at x 140.
  tube(p, {140, 58}, {50, 58}, {0, 28});
  tube(p, {140, 92}, {50, 92}, {0, 122});
  const QRectF block(130, 22, 140, 106);
  QLinearGradient g(block.topLeft(), block.bottomLeft());
  g.setColorAt(0, kMetal);
  g.setColorAt(1, kMetalDark);
  p.setPen(outline(QColor(0x26, 0x32, 0x38), 2));
  p.setBrush(g);
  p.drawRoundedRect(block, 18, 18);
  // The window over the impeller, lit in the coolant's colour.
  QRadialGradient glow(block.center(), 40);
  glow.setColorAt(0, QColor(0xB3, 0xE5, 0xFC));
  glow.setColorAt(1, QColor(0x02, 0x88, 0xD1));
  p.setBrush(glow);
  p.drawEllipse(block.center(), 38, 38);
  p.setPen(outline(QColor(0xE1, 0xF5, 0xFE), 3));
  for (int i = 0; i < 6; ++i) {
    // Six spokes 60 degrees apart, 28 px long, staying inside the window's radius of 38.
    const double a = i * M_PI / 3;
    p.drawLine(block.center(), block.center() + QPointF(std::cos(a) * 28, std::sin(a) * 28));
  }
}

void radiatorArt(QPainter& p) {
  tube(p, {48, 48}, {12, 48}, {0, 12});
  tube(p, {48, 102}, {12, 102}, {0, 138});
  const QRectF body(40, 32, 300, 86);
  p.setPen(outline(QColor(0x26, 0x32, 0x38), 2));
  p.setBrush(QColor(0x45, 0x5A, 0x64));
  p.drawRoundedRect(body, 6, 6);
  // Fins behind the fans.
  p.setPen(outline(QColor(0x60, 0x7D, 0x8B), 1));
  // Body runs from x 40 to 340, so the fins stand at 46, 51 and so on up to 331.
  for (qreal x = body.left() + 6; x < body.right() - 4; x += 5) {
    p.drawLine(QPointF(x, body.top() + 4), QPointF(x, body.bottom() - 4));
  }
  // Centres fall at x 90, 190 and 290. With radius 38 the fans span 52 to 328, inside the body and
  // 24 px apart.
  for (int i = 0; i < 3; ++i) fan(p, {body.left() + 50 + i * 100.0, body.center().y()}, 38);
}

void platesArt(QPainter& p) {
  // Each curve reaches half way to its control point: the upper tube peaks at y 30 and the lower
  // one dips to 120. Both thus show just outside the plates, which span 35 to 115 and are painted
  // over the tube ends.
  tube(p, {100, 60}, {180, 0}, {260, 60});
  tube(p, {100, 90}, {180, 150}, {260, 90});
  for (qreal x : {40.0, 200.0}) {
    const QRectF plate(x, 35, 120, 80);
    QLinearGradient g(plate.topLeft(), plate.bottomRight());
    g.setColorAt(0, QColor(0xFF, 0xCC, 0x80));
    g.setColorAt(1, QColor(0xBF, 0x86, 0x30));
    p.setPen(outline(QColor(0x26, 0x32, 0x38), 2));
    p.setBrush(g);
    p.drawRoundedRect(plate, 10, 10);
    // The micro-fins under the copper.
    p.setPen(outline(QColor(0x8D, 0x5A, 0x17), 2));
    // Lines fall at y 51, 59 and so on to 99, leaving a margin at the plate's top and bottom.
    for (qreal y = plate.top() + 16; y < plate.bottom() - 10; y += 8) {
      p.drawLine(QPointF(plate.left() + 18, y), QPointF(plate.right() - 18, y));
    }
  }
}

}  // namespace

void paint(QPainter& p, int index, const QString& headline, const QString& subline) {
  static const Scene kScenes[kCount] = {
      {QColor(0x0D, 0x47, 0xA1), QColor(0x00, 0x83, 0x8F), pumpArt},
      {QColor(0x1A, 0x23, 0x7E), QColor(0x15, 0x65, 0xC0), radiatorArt},
      {QColor(0x00, 0x4D, 0x40), QColor(0x01, 0x57, 0x9B), platesArt},
  };
  // % keeps the sign of a negative index, so the count is added before the second %. With three
  // scenes, -1 gives 2, the last one, and 3 gives 0.
  const Scene& b = kScenes[((index % kCount) + kCount) % kCount];
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, kWidth, kHeight);
  sky.setColorAt(0, b.from);
  sky.setColorAt(1, b.to);
  p.fillRect(QRect(0, 0, kWidth, kHeight), sky);
  // This inner save confines the clip to the art; without it the text, which starts at x 400,
  // would be cut away.
  p.save();
  p.setClipRect(0, 0, 380, kHeight);
  b.art(p);
  p.restore();

  // The headline as large as fits.
  QFont head(QStringList{"DejaVu Sans"} + hanFamilies());
  head.setBold(true);
  // Shrinks one pixel at a time from 34. The stop at 16 ends the loop even for a headline that is
  // still too wide.
  for (int px = 34;; --px) {
    head.setPixelSize(px);
    if (px <= 16 || QFontMetrics(head).horizontalAdvance(headline) <= kTextWidth) {
      break;
    }
  }
  p.setFont(head);
  p.setPen(kInk);
  p.drawText(QRect(400, 28, kTextWidth, 50), Qt::AlignLeft | Qt::AlignVCenter, headline);
  // Here the Han families come first, while the headline prefers DejaVu Sans for the characters it
  // has.
  QFont sub(hanFamilies() + QStringList{"DejaVu Sans"});
  for (int px = 22;; --px) {
    sub.setPixelSize(px);
    if (px <= 14 || QFontMetrics(sub).horizontalAdvance(subline) <= kTextWidth) break;
  }
  p.setFont(sub);
  p.setPen(QColor(0xE1, 0xF5, 0xFE));
  p.drawText(QRect(400, 82, kTextWidth, 36), Qt::AlignLeft | Qt::AlignVCenter, subline);
  p.restore();
}

QImage draw(int index, const QString& headline, const QString& subline) {
  // A new QImage has undefined pixels; paint() covers the whole area with its gradient, so no
  // separate fill is needed.
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter p(&image);
  paint(p, index, headline, subline);
  return image;
}

}  // namespace polarune::app::banner
