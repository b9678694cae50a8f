// polarune-banner-art <folder>: draws the reference server's three default banners (840 x 150,
// one part of the cooler each, with a short line; the drawing is the app's own,
// app/components/banner_art.*) and writes them as banner_<n>.png and as banner_pictures.cpp,
// the bytes the server compiles in. Runs at build time, offscreen.
#include "components/banner_art.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: polarune-banner-art <folder>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(out.path());
  // The server's pictures serve every user: the headline in English, the line in Chinese.
  const char* const texts[polarune::app::banner::kCount][2] = {
      {"Quiet pump, steady flow", "静音水泵，水流稳定"},
      {"Fans that follow the heat", "风扇随温度调速"},
      {"Two cold plates, one view", "双冷板，一目了然"},
  };
  QByteArray source =
      "// Written by polarune-banner-art at build time; not edited by hand.\n"
      "#include \"banner_pictures.h\"\n\nnamespace account {\n\nnamespace {\n\n";
  int n = 0;
  for (const auto& text : texts) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const QImage picture =
        polarune::app::banner::draw(n, QString::fromUtf8(text[0]), QString::fromUtf8(text[1]));
    ++n;
    if (!picture.save(&buffer, "PNG")) return 1;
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
