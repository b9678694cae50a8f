#include "components/interface_fonts.h"

#include <QFont>
#include <QFontDatabase>

namespace polarune::app {

namespace {
const QString kFullHanFamily = QStringLiteral("WenQuanYi Micro Hei");
// Made at build time by tools/ui-font/make_ui_font.py and registered with the app's fonts.
const QString kCutHanFamily = QStringLiteral("Polarune UI Han");
}  // namespace

QStringList hanFamilies() {
  if (QFontDatabase::hasFamily(kCutHanFamily) && QFontDatabase::hasFamily(kFullHanFamily)) {
    return {kCutHanFamily, kFullHanFamily};
  }
  return {kFullHanFamily};
}

QStringList interfaceFamilies(const QString& chosen) {
  QStringList families;
  if (!chosen.isEmpty()) {
    // A key's real family goes right after it: Qt would otherwise try the substitutes of a
    // family list only after every family in it, so a Latin or Chinese face would always
    // come first and the chosen one never be seen.
    families << chosen << QFont::substitutes(chosen);
  }
  families << QStringLiteral("DejaVu Sans") << hanFamilies();
  return families;
}

}  // namespace polarune::app
