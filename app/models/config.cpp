/*
 * Turns the settings into a JSON object and back. Reading is tolerant: each key goes through a
 * typed reader that yields nothing for a missing, null or unfit value, and fromJson() then puts in
 * a fallback or leaves the field unset, so one bad entry does not cost the others. Writing puts
 * out unset values as null, which the readers take as missing again.
 */
#include "models/config.h"

#include <limits>

#include "common/log_util.h"
#include "models/json_optional.h"

namespace polarune::app {

using json = nlohmann::ordered_json;

namespace {

void wrongType(const char* key) {
  LogUtil::v(std::string("KConfig: \"") + key + "\" has the wrong type; read as missing");
}

// True for whole numbers that an int can hold; 3.0 is a float in JSON terms and fails. The
// unsigned test has to come first because is_number_integer() is also true for unsigned values:
// 18446744073709551615 read as int64 would become -1 and pass.
bool fitsInt(const json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<int>::max();
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
  }
  return false;
}

// Each reader: nullopt for a missing key or null, and for a value of the wrong type (logged).
const json* entry(const json& object, const char* key) {
  auto it = object.find(key);
  // The pointer returned below leads into the caller's object and is good only while that object
  // lives unchanged.
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<int> readInt(const json& object, const char* key) {
  const json* v = entry(object, key);
  if (!v) return std::nullopt;
  // A number out of range counts as a wrong type and is not cut down: 2147483648 reads as missing.
  if (!fitsInt(*v)) {
    wrongType(key);
    return std::nullopt;
  }
  return v->get<int>();
}

std::optional<bool> readBool(const json& object, const char* key) {
  const json* v = entry(object, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) {
    wrongType(key);
    return std::nullopt;
  }
  return v->get<bool>();
}

std::optional<std::string> readString(const json& object, const char* key) {
  const json* v = entry(object, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    wrongType(key);
    return std::nullopt;
  }
  return v->get<std::string>();
}

CurveList readList(const json& object, const char* key) {
  const json* v = entry(object, key);
  if (!v) return nullptr;
  if (!v->is_array()) {
    wrongType(key);
    return nullptr;
  }
  auto list = std::make_shared<std::vector<int>>();
  list->reserve(v->size());
  for (const auto& element : *v) {
    // One unfit element rejects the whole list, since skipping it would move the later values to
    // other positions: [10, "x", 30] gives no list, not [10, 30]. An empty array is accepted and
    // gives an empty list, which is not the same as null.
    if (!fitsInt(element)) {
      wrongType(key);
      return nullptr;
    }
    list->push_back(element.get<int>());
  }
  return list;
}

// Keeps a list that is not set (null) apart from one that is set but empty ([]).
json listOrNull(const CurveList& list) { return list ? json(*list) : json(nullptr); }

}  // namespace

Config Config::fromJson(const json& object) {
  // Anything but an object, an array for example, gives a default Config, without the fallbacks
  // used further down.
  if (!object.is_object()) {
    LogUtil::v("KConfig: not a settings object; defaults kept");
    return Config();
  }
  Config c;
  // Both flags start as false here, so an object without these keys gives false whatever a default
  // Config holds; the reads at the end replace them only when a proper boolean is found.
  c.isAdvanced = false;
  c.manualControlIsAdvanced = false;

  c.startTemperatureOfDocMode = readInt(object, "startTemperatureOfDocMode");
  c.endTemperatureOfDocMode = readInt(object, "endTemperatureOfDocMode");
  // The fallback also stands in for a value of the wrong type: "5" in quotes is logged and gives 0
  // here, while the optional fields around it stay unset.
  c.docModeDifference = readInt(object, "docModeDifference").value_or(0);
  c.startTemperatureOfEntertainmentMode = readInt(object, "startTemperatureOfEntertainmentMode");
  c.endTemperatureOfEntertainmentMode = readInt(object, "endTemperatureOfEntertainmentMode");
  c.entertainmentModeDifference = readInt(object, "entertainmentModeDifference").value_or(3);
  c.startTemperatureOfExpertMode = readInt(object, "startTemperatureOfExpertMode");
  c.expertModeDifference = readInt(object, "expertModeDifference").value_or(7);
  c.fanMode = readInt(object, "fanMode");
  c.blueAutoConnect = readBool(object, "blueAutoConnect");
  c.blueAutoConnectName = readString(object, "blueAutoConnectName");
  c.modeIndex = readInt(object, "modeIndex").value_or(-1);
  c.schemeIndex = readInt(object, "schemeIndex").value_or(0);
  c.waterScheme = readInt(object, "waterScheme").value_or(0);
  c.fanScheme = readInt(object, "fanScheme").value_or(0);
  c.langCode = readString(object, "langCode").value_or("zh");
  c.fontCode = readString(object, "fontCode").value_or("");

  c.diffCtl = readList(object, "diffCtl");
  c.temperCtl = readList(object, "temperCtl");
  c.powerCtl = readList(object, "powerCtl");
  c.fanPowerCtl = readList(object, "fanPowerCtl");
  c.waterPowerCtl = readList(object, "waterPowerCtl");

  if (auto v = readBool(object, "isAdvanced")) c.isAdvanced = *v;
  if (auto v = readBool(object, "manualControlIsAdvanced")) c.manualControlIsAdvanced = *v;
  return c;
}

// Keys come out in the order they are assigned, because json is the ordered variant. A key added
// here needs its reader in fromJson() under the same spelling, or the value is lost at the next
// load.
json Config::toJson() const {
  json j = json::object();
  j["startTemperatureOfDocMode"] = orNull(startTemperatureOfDocMode);
  j["endTemperatureOfDocMode"] = orNull(endTemperatureOfDocMode);
  j["docModeDifference"] = docModeDifference;
  j["startTemperatureOfEntertainmentMode"] = orNull(startTemperatureOfEntertainmentMode);
  j["endTemperatureOfEntertainmentMode"] = orNull(endTemperatureOfEntertainmentMode);
  j["entertainmentModeDifference"] = entertainmentModeDifference;
  j["startTemperatureOfExpertMode"] = orNull(startTemperatureOfExpertMode);
  j["expertModeDifference"] = expertModeDifference;
  j["blueAutoConnect"] = orNull(blueAutoConnect);
  j["blueAutoConnectName"] = orNull(blueAutoConnectName);
  j["fanMode"] = orNull(fanMode);
  j["modeIndex"] = modeIndex;
  j["schemeIndex"] = schemeIndex;
  j["langCode"] = langCode;
  j["fontCode"] = fontCode.value_or("");
  j["diffCtl"] = listOrNull(diffCtl);
  j["temperCtl"] = listOrNull(temperCtl);
  j["powerCtl"] = listOrNull(powerCtl);
  j["fanPowerCtl"] = listOrNull(fanPowerCtl);
  j["waterPowerCtl"] = listOrNull(waterPowerCtl);
  j["isAdvanced"] = isAdvanced;
  j["manualControlIsAdvanced"] = manualControlIsAdvanced;
  j["waterScheme"] = waterScheme;
  j["fanScheme"] = fanScheme;
  return j;
}

std::string Config::toJsonText() const {
  // Texts that are not valid UTF-8 (a device name, say) are written with replacement
  // characters instead of failing the whole save.
  return toJson().dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace polarune::app
