#include "models/fan.h"

#include "common/my_localizations.h"
#include "common/util.h"

namespace polarune::app {

nlohmann::ordered_json Fan::toJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["version"] = version;
  j["panelTemp"] = panelTemp;
  j["mode"] = mode;
  j["docTemp"] = docTemp;
  j["movieTemp"] = movieTemp;
  j["experTemp"] = experTemp;
  // The macOS side reads numbers; an unknown reading goes there as 0, as it always has.
  j["envTemp"] = envTemp.value_or(0);
  j["hotTemp"] = hotTemp.value_or(0);
  j["letftPanelTemp"] = letftPanelTemp;
  j["rightPanelTemp"] = rightPanelTemp;
  j["power"] = power;
  j["lastMode"] = lastMode;
  j["cpuTemp"] = cpuTemp;
  j["modeName"] = trStd(Util::getModeName(*this));
  return j;
}

}  // namespace polarune::app
