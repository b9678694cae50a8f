/*
 * Converts the account user between JSON and the record. Reading goes key by key through two
 * helpers, picked by the field's type, that fill a field only from a usable value; the first
 * failure ends the chain and the half-filled record is dropped. Writing puts null for absent
 * fields, so reading the result back leaves them absent.
 */
#include "models/user.h"

#include "models/json_optional.h"

namespace polarune::app {

using json = nlohmann::ordered_json;

namespace {

// Reads one key into `field`; false when the value has the wrong JSON type.
bool read(const json& object, const char* key, std::optional<long long>& field) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  // The JSON parser stores non-negative integers as unsigned, so ordinary ids arrive here.
  // 9223372036854775808, one above INT64_MAX, is refused, since the cast would turn it negative.
  if (it->is_number_unsigned()) {
    if (it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return false;
    field = static_cast<long long>(it->get<std::uint64_t>());
    return true;
  }
  // A float fails here even when whole: 1.0 is rejected, -1 is accepted.
  if (!it->is_number_integer()) return false;
  field = it->get<long long>();
  return true;
}

bool read(const json& object, const char* key, std::optional<std::string>& field) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  field = it->get<std::string>();
  return true;
}

}  // namespace

std::optional<User> User::fromJson(const json& object) {
  if (!object.is_object()) return std::nullopt;
  User u;
  const bool ok = read(object, "id", u.id) && read(object, "device_id", u.deviceId) &&
                  read(object, "type", u.type) && read(object, "user_name", u.userName) &&
                  read(object, "phone", u.phone) && read(object, "email", u.email) &&
                  read(object, "status", u.status) && read(object, "create_time", u.createTime) &&
                  read(object, "token", u.token) && read(object, "control", u.control);
  if (!ok) return std::nullopt;
  return u;
}

json User::toJson() const {
  json j = json::object();
  j["id"] = orNull(id);
  j["device_id"] = orNull(deviceId);
  j["type"] = orNull(type);
  j["user_name"] = orNull(userName);
  j["phone"] = orNull(phone);
  j["email"] = orNull(email);
  j["status"] = orNull(status);
  j["create_time"] = orNull(createTime);
  j["token"] = orNull(token);
  j["control"] = orNull(control);
  return j;
}

}  // namespace polarune::app
