#include "common/my_local.h"

#include "common/my_localizations.h"

namespace polarune::app {

bool MyLocalizationsDelegate::isSupported(const QString& languageCode) {
  return languageCode == QLatin1String("en") || languageCode == QLatin1String("zh");
}

QString MyLocalizationsDelegate::translate(const char*, const char* sourceText, const char*,
                                           int) const {
  if (!sourceText) return {};
  // An empty answer lets Qt fall back to the next translator or the source text.
  const std::string* found = MyLocalizations::instance().find(sourceText);
  return found ? QString::fromStdString(*found) : QString();
}

}  // namespace polarune::app
