#pragma once
// The logged-in user, as the account server sends it. Every field may be absent.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace polarune::app {

struct User {
  std::optional<long long> id;
  std::optional<std::string> deviceId;
  std::optional<long long> type;
  std::optional<std::string> userName;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<long long> status;
  std::optional<std::string> createTime;
  std::optional<std::string> token;
  std::optional<long long> control;

  // Missing or null keys leave a field absent; any value of the wrong JSON type (or a
  // non-object) fails the whole reading.
  static std::optional<User> fromJson(const nlohmann::ordered_json& object);
  // One key per field, in the order declared above; absent fields as null.
  nlohmann::ordered_json toJson() const;

  // Advanced control is permitted exactly when control is 1.
  bool hasAdvancedPermission() const { return control == 1; }
};

}  // namespace polarune::app
