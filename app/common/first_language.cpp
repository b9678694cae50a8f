/*
 * Picks the start language from the settings record if it holds one, otherwise from the system's
 * locale name.
 */
#include "common/first_language.h"

#include <QLocale>
#include <QStringList>

namespace polarune::app {

std::string languageOfLocale(std::string_view localeName) {
  // The third character must end the language part: "zh" and "ZH-hant" match, while a longer code
  // such as "zha" gives "en".
  const bool zh = localeName.size() >= 2 && (localeName[0] == 'z' || localeName[0] == 'Z') &&
                  (localeName[1] == 'h' || localeName[1] == 'H') &&
                  (localeName.size() == 2 || localeName[2] == '_' || localeName[2] == '-' ||
                   localeName[2] == '.' || localeName[2] == '@');
  return zh ? "zh" : "en";
}

std::optional<std::string> storedLanguage(const nlohmann::ordered_json* record) {
  if (!record || !record->is_object()) return std::nullopt;
  const auto it = record->find("langCode");
  // A choice that is not text counts as none, so the locale decides and get() cannot throw.
  if (it == record->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string startLanguage(const nlohmann::ordered_json* record, std::string_view localeName) {
  if (auto stored = storedLanguage(record)) return *stored;
  return languageOfLocale(localeName);
}

std::string systemLocaleName() {
  const QLocale system = QLocale::system();
  const QStringList ui = system.uiLanguages();
  // An empty list falls back to the locale's own name.
  return (ui.isEmpty() ? system.name() : ui.front()).toStdString();
}

}  // namespace polarune::app
