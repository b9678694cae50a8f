#pragma once
// What an imported settings record may hold: each key of the synced record (models/config.h)
// with its JSON type and the values it accepts. The record read from the account server is
// taken as it comes; a file from outside is checked against this first.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace polarune::app {

// nullopt when `value` may stand under `key`; otherwise why not (the key is not one of the
// record's, the type is wrong, a number is out of range, a text or list too long).
std::optional<std::string> configFieldProblem(const std::string& key,
                                              const nlohmann::ordered_json& value);
bool isConfigField(const std::string& key);

}  // namespace polarune::app
