#pragma once
// The persisted settings record, stored as compact JSON under "KConfig", uploaded to and
// downloaded from the account server in the same form.
//
// Fields without a reading fallback may be unset after reading an older or hand-edited
// text (std::optional). The five custom-curve lists are shared, not copied: a list that a
// control table's custom row takes over is that very list (see Const), so an edit through
// either side is seen by both. Copying a Config therefore shares its lists.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace polarune::app {

using CurveList = std::shared_ptr<std::vector<int>>;

struct Config {
  std::optional<int> startTemperatureOfDocMode = 0;
  std::optional<int> endTemperatureOfDocMode = 60;
  int docModeDifference = 0;
  std::optional<int> startTemperatureOfEntertainmentMode = 60;
  std::optional<int> endTemperatureOfEntertainmentMode = 80;
  int entertainmentModeDifference = 3;
  std::optional<int> startTemperatureOfExpertMode = 80;
  int expertModeDifference = 7;
  std::optional<int> fanMode = 0;
  std::optional<bool> blueAutoConnect = true;
  std::optional<std::string> blueAutoConnectName = std::string();
  int modeIndex = 0;
  int schemeIndex = 0;
  int waterScheme = 0;
  int fanScheme = 0;
  std::string langCode = "zh";
  std::optional<std::string> fontCode;
  CurveList diffCtl;
  CurveList temperCtl;
  CurveList powerCtl;
  bool isAdvanced = false;
  bool manualControlIsAdvanced = false;
  CurveList fanPowerCtl;
  CurveList waterPowerCtl;

  // Reads a decoded JSON object. Missing or null keys take the reading fallbacks; a value
  // of the wrong JSON type is treated as missing (one verbose log line), the rest still loads.
  // A non-object yields a new record.
  static Config fromJson(const nlohmann::ordered_json& object);
  // Every key of the record in its fixed order; unset fields as null ("zh" / "" for langCode /
  // fontCode).
  nlohmann::ordered_json toJson() const;
  // Compact JSON text of toJson(), as stored under "KConfig".
  std::string toJsonText() const;

  // The bounds the automatic control compares against: unset bounds count as a new record's.
  int startDoc() const { return startTemperatureOfDocMode.value_or(0); }
  int endDoc() const { return endTemperatureOfDocMode.value_or(60); }
  int startEntertainment() const { return startTemperatureOfEntertainmentMode.value_or(60); }
  int endEntertainment() const { return endTemperatureOfEntertainmentMode.value_or(80); }
  int startExpert() const { return startTemperatureOfExpertMode.value_or(80); }
  // The temperature difference set for mode 0 document, 1 entertainment, any other expert.
  int modeDifference(int mode) const {
    return mode == 0 ? docModeDifference
                     : (mode == 1 ? entertainmentModeDifference : expertModeDifference);
  }
  // Unset auto-connect counts as off, unset name as "".
  bool autoConnect() const { return blueAutoConnect.value_or(false); }
  std::string autoConnectName() const { return blueAutoConnectName.value_or(std::string()); }
};

}  // namespace polarune::app
