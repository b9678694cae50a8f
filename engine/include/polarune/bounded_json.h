// JSON from outside (a server's answer, a request body, a stored record, a file) is parsed
// here with a limit on how deeply arrays and objects nest. nlohmann's parser itself does
// not recurse, but copying, dumping, comparing and walking the value it builds do, once per
// level: a text of a few hundred kilobytes nested tens of thousands deep would end the
// process on a stack overflow. No file, record or answer of this system nests anywhere near
// the limit.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace polarune::json {

inline constexpr int kMaxNesting = 64;

// True when no array or object in the text lies more than `maxNesting` levels deep (a flat
// object is one level). Brackets inside strings do not count. For valid JSON the count is
// exact; text that is not JSON is left for the parser to refuse.
inline bool nestingWithin(std::string_view text, int maxNesting = kMaxNesting) noexcept {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character, whatever it is, ends nothing
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxNesting) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// The parsed value, or a discarded one (is_discarded()) when the text is not JSON or nests
// deeper than `maxNesting`. Never throws.
template <class Json = nlohmann::json>
Json parseBounded(std::string_view text, int maxNesting = kMaxNesting) {
  if (!nestingWithin(text, maxNesting)) return Json(Json::value_t::discarded);
  return Json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace polarune::json
