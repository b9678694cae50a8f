// polarune-banner-art <folder>: draws the reference server's three default banners (840 x 150,
// one part of the cooler each, with a short line) and writes them as banner_<n>.png and as
// banner_pictures.cpp, the bytes the server compiles in. Runs at build time, offscreen.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kWidth = 840;
constexpr int kHeight = 150;
// The lines start beside the picture and end clear of the strip's right-hand arrow.
constexpr int kTextWidth = 370;

const QColor kInk(0xFF, 0xFF, 0xFF);
const QColor kMetal(0xCF, 0xD8, 0xDC);
const QColor kMetalDark(0x78, 0x90, 0x9C);
const QColor kCoolant(0x4F, 0xC3, 0xF7);

struct Banner {
  const char* headline;
  const char* subline;
  QColor from;
  QColor to;
  std::function<void(QPainter&)> art;  // drawn in the left 360 px
};

QPen outline(const QColor& c, qreal w) {
  return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A tube from a to b, bending through c.
void tube(QPainter& p, QPointF a, QPointF c, QPointF b) {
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
  p.setBrush(kMetalDark);
  p.drawEllipse(centre, r * 0.2, r * 0.2);
}

void pumpArt(QPainter& p) {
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
  for (qreal x = body.left() + 6; x < body.right() - 4; x += 5) {
    p.drawLine(QPointF(x, body.top() + 4), QPointF(x, body.bottom() - 4));
  }
  for (int i = 0; i < 3; ++i) fan(p, {body.left() + 50 + i * 100.0, body.center().y()}, 38);
}

void platesArt(QPainter& p) {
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
    for (qreal y = plate.top() + 16; y < plate.bottom() - 10; y += 8) {
      p.drawLine(QPointF(plate.left() + 18, y), QPointF(plate.right() - 18, y));
    }
  }
}

QImage draw(const Banner& b) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, kWidth, kHeight);
  sky.setColorAt(0, b.from);
  sky.setColorAt(1, b.to);
  p.fillRect(image.rect(), sky);
  p.save();
  p.setClipRect(0, 0, 380, kHeight);
  b.art(p);
  p.restore();

  // The headline as large as fits.
  QFont head({"DejaVu Sans", "WenQuanYi Micro Hei"});
  head.setBold(true);
  for (int px = 34;; --px) {
    head.setPixelSize(px);
    if (px <= 16 ||
        QFontMetrics(head).horizontalAdvance(QString::fromUtf8(b.headline)) <= kTextWidth) {
      break;
    }
  }
  p.setFont(head);
  p.setPen(kInk);
  p.drawText(QRect(400, 28, kTextWidth, 50), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8(b.headline));
  QFont sub({"WenQuanYi Micro Hei", "DejaVu Sans"});
  sub.setPixelSize(22);
  p.setFont(sub);
  p.setPen(QColor(0xE1, 0xF5, 0xFE));
  p.drawText(QRect(400, 82, kTextWidth, 36), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8(b.subline));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: polarune-banner-art <folder>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(out.path());
  const Banner banners[] = {
      {"Quiet pump, steady flow", "静音水泵，水流稳定", QColor(0x0D, 0x47, 0xA1),
       QColor(0x00, 0x83, 0x8F), pumpArt},
      {"Fans that follow the heat", "风扇随温度调速", QColor(0x1A, 0x23, 0x7E),
       QColor(0x15, 0x65, 0xC0), radiatorArt},
      {"Two cold plates, one view", "双冷板，一目了然", QColor(0x00, 0x4D, 0x40),
       QColor(0x01, 0x57, 0x9B), platesArt},
  };
  QByteArray source =
      "// Written by polarune-banner-art at build time; not edited by hand.\n"
      "#include \"banner_pictures.h\"\n\nnamespace account {\n\nnamespace {\n\n";
  int n = 0;
  for (const Banner& b : banners) {
    ++n;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!draw(b).save(&buffer, "PNG")) return 1;
    QFile file(out.filePath(QStringLiteral("banner_%1.png").arg(n)));
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) return 1;
    source += "const unsigned char kBanner" + QByteArray::number(n) + "[] = {";
    for (qsizetype i = 0; i < png.size(); ++i) {
      if (i % 16 == 0) source += "\n   ";
      source += " " + QByteArray::number(static_cast<unsigned char>(png[i])) + ",";
    }
    source += "\n};\n\n";
  }
  source +=
      "std::string_view view(const unsigned char* data, std::size_t size) {\n"
      "  return {reinterpret_cast<const char*>(data), size};\n}\n\n}  // namespace\n\n"
      "std::string_view bannerPng(std::size_t index) {\n  switch (index) {\n";
  for (int i = 1; i <= n; ++i) {
    source += "    case " + QByteArray::number(i - 1) + ":\n      return view(kBanner" +
              QByteArray::number(i) + ", sizeof kBanner" + QByteArray::number(i) + ");\n";
  }
  source += "  }\n  return {};\n}\n\n}  // namespace account\n";
  QFile cpp(out.filePath("banner_pictures.cpp"));
  if (!cpp.open(QIODevice::WriteOnly) || cpp.write(source) != source.size()) return 1;
  return 0;
}
