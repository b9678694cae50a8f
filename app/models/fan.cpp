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
  j["envTemp"] = envTemp;
  j["hotTemp"] = hotTemp;
  j["letftPanelTemp"] = letftPanelTemp;
  j["rightPanelTemp"] = rightPanelTemp;
  j["power"] = power;
  j["lastMode"] = lastMode;
  j["cpuTemp"] = cpuTemp;
  j["modeName"] = trStd(Util::getModeName(*this));
  return j;
}

}  // namespace polarune::app
