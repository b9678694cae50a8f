/*
 * Builds a World from JSON, checking the type and range of each value it uses. Control runs from
 * readWorldFile, which loads the text, to parseWorld, which walks the document and hands its parts
 * to small typed readers. Each reader is given the path of its value, such as coolers[0].mode, and
 * a bad value ends the parse at once by throwing a Problem that names this path. Only parseWorld
 * catches it, together with the JSON library's own exceptions, so a caller gets a whole World or
 * none. Unknown keys are ignored, except inside a cooler's limits.
 */
#include <polarune/bounded_json.h>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "simworld/world.h"

namespace polarune::sim {
namespace {

using nlohmann::json;

// Thrown for a value of the wrong type or range; carries the path of the offending key.
struct Problem {
  // The complete message, path first, for example "ambient: must be a number".
  std::string text;
};

// Does not return, so the code after a failed check can rely on the value being good.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw Problem{where + ": " + what};
}

// Whole and fractional numbers both pass; a quoted number such as "45" is a string and is refused.
double number(const json& v, const std::string& where) {
  if (!v.is_number()) fail(where, "must be a number");
  return v.get<double>();
}

// Temperatures the thermal model can take: a CPU sensor and a room on this planet, not a
// typing slip such as 1e308 that would run the model off to infinity.
constexpr double kCpuLowest = -40;
constexpr double kCpuHighest = 150;
constexpr double kRoomLowest = -40;
constexpr double kRoomHighest = 60;

double within(const json& v, const std::string& where, double lo, double hi, const char* unit) {
  const double n = number(v, where);
  // Both ends belong to the range: a CPU reading of 150 passes and 150.1 is refused. The negated
  // form would refuse NaN too.
  if (!(n >= lo && n <= hi)) {
    char range[64];
    std::snprintf(range, sizeof range, "must be between %g and %g %s", lo, hi, unit);
    fail(where, range);
  }
  return n;
}

double cpuTemperature(const json& v, const std::string& where) {
  return within(v, where, kCpuLowest, kCpuHighest, "°C");
}

double roomTemperature(const json& v, const std::string& where) {
  return within(v, where, kRoomLowest, kRoomHighest, "°C");
}

// The bounds are inclusive. A value written as 3.0 is refused, because the JSON library stores it
// as a floating-point number.
int integer(const json& v, const std::string& where, int lo, int hi) {
  if (!v.is_number_integer()) fail(where, "must be a whole number");
  const auto n = v.get<long long>();
  // Compared while still a long long: cut down to int first, 4294967297 would turn into 1 and
  // could pass.
  if (n < lo || n > hi)
    fail(where, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
  return static_cast<int>(n);
}

bool boolean(const json& v, const std::string& where) {
  if (!v.is_boolean()) fail(where, "must be true or false");
  return v.get<bool>();
}

// The limit counts bytes, not characters, so a letter that UTF-8 stores in two bytes counts twice.
std::string text(const json& v, const std::string& where, std::size_t maxBytes) {
  if (!v.is_string()) fail(where, "must be a text");
  auto s = v.get<std::string>();
  if (s.size() > maxBytes) fail(where, "is longer than " + std::to_string(maxBytes) + " bytes");
  // JSON can spell a NUL as an escape inside a string, and it would cut the text short wherever it
  // is later read as a C string.
  if (s.find('\0') != std::string::npos) fail(where, "must not contain a NUL character");
  return s;
}

// {"steps": [a, b, ...], "readingsEach": n}: each step held for n readings in turn.
std::vector<double> cpuSteps(const json& v) {
  // Checked before the lookup, since operator[] on a const json object requires the key to exist.
  if (!v.contains("steps")) fail("cpuTemperature", "needs \"steps\"");
  const json& steps = v["steps"];
  if (!steps.is_array() || steps.empty())
    fail("cpuTemperature.steps", "must be a non-empty list of numbers");
  const int each = v.contains("readingsEach")
                       ? integer(v["readingsEach"], "cpuTemperature.readingsEach", 1, 10000)
                       : 1;
  // Tested before anything is expanded, so a short file cannot demand a huge list: 200 steps of
  // 10000 readings would make 2000000 and are refused.
  if (steps.size() * static_cast<std::size_t>(each) > 1000000)
    fail("cpuTemperature", "holds more than a million readings");
  std::vector<double> out;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const double t = cpuTemperature(steps[i], "cpuTemperature.steps[" + std::to_string(i) + "]");
    // With steps [40, 70] and readingsEach 3 the list becomes 40, 40, 40, 70, 70, 70.
    out.insert(out.end(), static_cast<std::size_t>(each), t);
  }
  return out;
}

// Accepts a single number, a list, or an object with steps. Each form yields at least one reading,
// as empty lists are refused and a step is held for one reading or more.
std::vector<double> cpuReadings(const json& v) {
  if (v.is_number()) return {cpuTemperature(v, "cpuTemperature")};
  if (v.is_object()) return cpuSteps(v);
  if (!v.is_array() || v.empty())
    fail("cpuTemperature", "must be a number or a non-empty list of numbers");
  std::vector<double> out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    out.push_back(cpuTemperature(v[i], "cpuTemperature[" + std::to_string(i) + "]"));
  }
  return out;
}

// Zero is allowed.
double nonNegative(const json& v, const std::string& where) {
  const double n = number(v, where);
  if (n < 0) fail(where, "must not be negative");
  return n;
}

// Both times must be given; neither has a default here.
coolersim::CoolerConfig::Flap flap(const json& v, const std::string& where) {
  if (!v.is_object()) fail(where, "must be an object");
  if (!v.contains("silentAfterSeconds")) fail(where, "needs \"silentAfterSeconds\"");
  if (!v.contains("backAfterSeconds")) fail(where, "needs \"backAfterSeconds\"");
  coolersim::CoolerConfig::Flap f;
  f.silentAfterSeconds = nonNegative(v["silentAfterSeconds"], where + ".silentAfterSeconds");
  f.backAfterSeconds = nonNegative(v["backAfterSeconds"], where + ".backAfterSeconds");
  return f;
}

// Reads an object of field name to [min, max]. Fields that are not named get no entry in the
// result, and a name that blockFieldNamed does not know is an error, so a misspelt limit does not
// go unnoticed.
coolersim::Limits limits(const json& v, const std::string& where) {
  if (!v.is_object()) fail(where, "must be an object");
  coolersim::Limits out;
  for (const auto& [key, range] : v.items()) {
    const std::string at = where + "." + key;
    const auto field = coolersim::blockFieldNamed(key);
    if (!field) fail(at, "is not a block field");
    if (!range.is_array() || range.size() != 2) fail(at, "must be a list [min, max]");
    const int lo = integer(range[0], at + "[0]", 0, 65535);
    const int hi = integer(range[1], at + "[1]", 0, 65535);
    // Equal bounds are accepted and leave the field a single permitted value.
    if (lo > hi) fail(at, "min must not be above max");
    out[*field] = coolersim::Range{lo, hi};
  }
  return out;
}

// A single number becomes a list of one, so the result is never empty.
std::vector<int> rssi(const json& v, const std::string& where) {
  if (v.is_number()) return {integer(v, where, -127, 0)};
  if (!v.is_array() || v.empty()) fail(where, "must be a whole number or a non-empty list");
  std::vector<int> out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    out.push_back(integer(v[i], where + "[" + std::to_string(i) + "]", -127, 0));
  }
  return out;
}

// Name and id are required; the rest is optional and keeps the CoolerConfig default unless set
// below. The ambient passed in is the room's, used when the cooler gives none of its own.
coolersim::CoolerConfig cooler(const json& v, const std::string& where, double ambient) {
  if (!v.is_object()) fail(where, "must be an object");
  coolersim::CoolerConfig c;
  if (!v.contains("name")) fail(where, "needs a \"name\"");
  if (!v.contains("id")) fail(where, "needs an \"id\"");
  // The device records hold 260 bytes of name and 100 of identifier, NUL included.
  c.name = text(v["name"], where + ".name", 259);
  c.id = text(v["id"], where + ".id", 99);
  if (c.id.empty()) fail(where + ".id", "must not be empty");
  if (v.contains("generation"))
    c.generation = integer(v["generation"], where + ".generation", 0, 7);
  // The default mode depends on the generation, so this must follow the reading of generation and
  // come before an explicit mode overrides it. Generation 3 without a mode gives 1, generation 0
  // gives 0.
  c.mode = c.generation > 0 ? 1 : 0;
  if (v.contains("mode")) c.mode = integer(v["mode"], where + ".mode", 0, 255);
  if (v.contains("firmware")) {
    const json& f = v["firmware"];
    if (!f.is_array() || f.size() != 2) fail(where + ".firmware", "must be a list of two numbers");
    c.firmware1 = number(f[0], where + ".firmware[0]");
    c.firmware2 = number(f[1], where + ".firmware[1]");
    // The upper bound is exclusive: 255.9 passes, 256 does not.
    if (c.firmware1 < 0 || c.firmware1 >= 256 || c.firmware2 < 0 || c.firmware2 >= 256) {
      fail(where + ".firmware", "numbers must be between 0 and 255.9");
    }
  }
  if (v.contains("silentAfterSeconds"))
    c.silentAfterSeconds = nonNegative(v["silentAfterSeconds"], where + ".silentAfterSeconds");
  if (v.contains("rejectWrites"))
    c.rejectWrites = boolean(v["rejectWrites"], where + ".rejectWrites");
  if (v.contains("failOpen")) c.failOpen = boolean(v["failOpen"], where + ".failOpen");
  c.ambient = ambient;
  if (v.contains("ambient")) c.ambient = roomTemperature(v["ambient"], where + ".ambient");
  if (v.contains("ignoreAutoCommands"))
    c.ignoreAutoCommands = boolean(v["ignoreAutoCommands"], where + ".ignoreAutoCommands");
  if (v.contains("flap")) c.flap = flap(v["flap"], where + ".flap");
  if (v.contains("limits")) c.limits = limits(v["limits"], where + ".limits");
  if (v.contains("rssi")) c.rssi = rssi(v["rssi"], where + ".rssi");
  return c;
}

}  // namespace

// Returns no value on failure and then stores the reason in problem, which may be null. On success
// problem is left untouched.
std::optional<World> parseWorld(std::string_view jsonText, std::string* problem) {
  try {
    // Looks at the raw text, so text that is nested too deeply is turned away before a document is
    // built from it.
    if (!polarune::json::nestingWithin(jsonText)) {
      fail("world", "nests deeper than " + std::to_string(polarune::json::kMaxNesting) + " levels");
    }
    const json doc = json::parse(jsonText);
    if (!doc.is_object()) fail("world", "must be a JSON object");
    World w;
    if (doc.contains("radio")) w.radio = boolean(doc["radio"], "radio");
    if (doc.contains("cpuTemperature")) w.cpuTemperatures = cpuReadings(doc["cpuTemperature"]);
    // Must be read before the coolers, which inherit this value. The order of the keys in the file
    // does not matter, since the document is already parsed.
    if (doc.contains("ambient")) w.ambient = roomTemperature(doc["ambient"], "ambient");
    if (doc.contains("humidity")) {
      const double h = number(doc["humidity"], "humidity");
      if (h < 0 || h > 100) fail("humidity", "must be between 0 and 100");
      w.humidity = h;
    }
    if (doc.contains("coolers")) {
      const json& list = doc["coolers"];
      if (!list.is_array()) fail("coolers", "must be a list");
      // Holds the identifiers seen so far; the insert below fails on a repeat. The comparison is
      // exact, so letter case counts.
      std::set<std::string> ids;
      for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = "coolers[" + std::to_string(i) + "]";
        auto c = cooler(list[i], where, w.ambient);
        // An open names its device by identifier, so two coolers cannot share one.
        if (!ids.insert(c.id).second) fail(where + ".id", "\"" + c.id + "\" is used twice");
        w.coolers.push_back(std::move(c));
      }
    }
    return w;
  } catch (const json::exception& e) {
    if (problem) *problem = e.what();
  } catch (const Problem& p) {
    if (problem) *problem = p.text;
  }
  return std::nullopt;
}

// Gives back a World in every case of unreadable or invalid input: the reason goes to stderr and a
// default World is returned, so callers cannot tell a failure from the result alone.
World readWorldFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string problem;
  if (!in) {
    problem = "cannot be read";
  } else {
    std::ostringstream content;
    content << in.rdbuf();
    if (auto w = parseWorld(content.str(), &problem)) return *w;
  }
  std::fprintf(stderr, "simulated world %s: %s; going on with no coolers\n", path.c_str(),
               problem.c_str());
  return World{};
}

}  // namespace polarune::sim
