#pragma once
// The language the program starts in. A settings record that holds a language choice keeps
// it; without one (a first start, or a record written before the choice existed) the
// system's language decides: Chinese for any zh locale, English for every other. A record's
// missing choice still reads as "zh" (Config::fromJson), so synced records keep their meaning.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace polarune::app {

// "zh" for a locale or UI language named zh, zh_CN, zh-Hant-TW, ...; "en" for any other.
std::string languageOfLocale(std::string_view localeName);

// The record's own language choice, if it holds one (a text under "langCode").
std::optional<std::string> storedLanguage(const nlohmann::ordered_json* record);

// What to start in: the stored choice, else the language of `localeName`.
std::string startLanguage(const nlohmann::ordered_json* record, std::string_view localeName);

// The system's first UI language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), as Qt reads it.
std::string systemLocaleName();

}  // namespace polarune::app
