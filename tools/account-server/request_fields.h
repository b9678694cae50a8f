// Reading an endpoint's JSON body: the body must be an object and each field must have the
// expected JSON type. Every refusal carries a message the app can show as it stands.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace account {

struct FieldError {
  std::string message;
};

// The body as an object, or a FieldError explaining why not.
nlohmann::ordered_json parseBodyObject(const std::string& body);

// A required text field.
std::string requireText(const nlohmann::ordered_json& body, const char* key);

// The fields the app adds to every request; each is checked for its type when present:
// "version" and "build" text or null, "dev_version" an integer, "serial_number" and
// "platform" text.
void checkCommonFields(const nlohmann::ordered_json& body);
bool isCommonField(const std::string& key);

// Leading and trailing blanks removed (identifiers typed into a form).
std::string trimmed(const std::string& text);

// The longest user name, phone number or e-mail, in characters.
inline constexpr std::size_t kMaxIdentifierLength = 128;

// Why the text cannot be a user name, phone number or e-mail (too long, or a control
// character, U+0000 included), or empty when it can. The same rules hold on every storage
// backend, so each refuses what the other would.
std::string identifierProblem(const std::string& text);

// An identifier field of the body, trimmed; a FieldError when it breaks the rules.
std::string requireIdentifier(const nlohmann::ordered_json& body, const char* key);

}  // namespace account
