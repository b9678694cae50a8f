// Reading an endpoint's JSON body: the body must be an object and each field must have the
// expected JSON type. Every refusal carries a message the app can show as it stands.
#pragma once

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

}  // namespace account
