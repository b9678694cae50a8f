/*
 * Turns a raw request body into checked values, throwing FieldError at the first rule broken. The
 * body is parsed once into an ordered object, and the field functions read from it without
 * changing it. Identifiers pass through three stages: a type check, trimming, then a scan of their
 * UTF-8 bytes.
 */
#include "request_fields.h"

#include <polarune/bounded_json.h>

#include <array>
#include <string_view>

namespace account {

namespace {
// checkCommonFields spells these names out again, so a new common field has to be added in both
// places.
constexpr std::array<std::string_view, 5> kCommonFields = {"version", "build", "dev_version",
                                                           "serial_number", "platform"};
}

nlohmann::ordered_json parseBodyObject(const std::string& body) {
  // The nesting is measured on the raw text, so a body that is too deep never reaches the parser.
  if (!polarune::json::nestingWithin(body)) {
    throw FieldError{"the request body nests deeper than " +
                     std::to_string(polarune::json::kMaxNesting) + " levels"};
  }
  auto j = nlohmann::ordered_json::parse(body, nullptr, false);
  if (j.is_discarded()) throw FieldError{"the request body is not valid JSON"};
  if (!j.is_object()) throw FieldError{"the request body must be a JSON object"};
  return j;
}

std::string requireText(const nlohmann::ordered_json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) {
    throw FieldError{std::string("missing field \"") + key + "\""};
  }
  if (!it->is_string()) throw FieldError{std::string("field \"") + key + "\" must be a text"};
  return it->get<std::string>();
}

void checkCommonFields(const nlohmann::ordered_json& body) {
  auto check = [&](const char* key, bool ok, const char* kind) {
    if (!ok) throw FieldError{std::string("field \"") + key + "\" must be " + kind};
  };
  for (const char* key : {"version", "build"}) {
    if (auto it = body.find(key); it != body.end()) {
      check(key, it->is_string() || it->is_null(), "a text or null");
    }
  }
  // Null is refused here, unlike for version and build, and so is 1.0, which the parser stores as
  // a float.
  if (auto it = body.find("dev_version"); it != body.end()) {
    check("dev_version", it->is_number_integer(), "an integer");
  }
  for (const char* key : {"serial_number", "platform"}) {
    if (auto it = body.find(key); it != body.end()) check(key, it->is_string(), "a text");
  }
}

bool isCommonField(const std::string& key) {
  for (auto k : kCommonFields) {
    if (k == key) return true;
  }
  return false;
}

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  // A character other than a blank exists by now, so the second search cannot fail: "  ab " gives
  // first 2, last 3, length 2.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Walks bytes but counts characters: C3 A9 counts once, C2 85 is refused as a C1 control, and C2
// A9 passes as one character.
std::string identifierProblem(const std::string& text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // C0 controls and DEL, and C1 controls (U+0080 to U+009F, "\xC2\x80" to "\xC2\x9F").
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) return "must not contain control characters";
    if ((c & 0xC0) != 0x80) ++characters;  // UTF-8 continuation bytes do not count
  }
  if (characters > kMaxIdentifierLength) {
    return "must be at most " + std::to_string(kMaxIdentifierLength) + " characters long";
  }
  return "";
}

std::string requireIdentifier(const nlohmann::ordered_json& body, const char* key) {
  // Trimming comes first, so a trailing newline is dropped, whereas one inside the text is refused
  // as a control character.
  std::string text = trimmed(requireText(body, key));
  if (const std::string problem = identifierProblem(text); !problem.empty()) {
    throw FieldError{std::string("field \"") + key + "\" " + problem};
  }
  return text;
}

}  // namespace account
