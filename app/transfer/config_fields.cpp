/*
 * Checks one settings key and its JSON value at a time against a static table of types and limits.
 * The key is looked up first, the kind in its table row picks the checks, and the first rule the
 * value breaks comes back as the tail of a sentence whose start, the field's name, the caller
 * supplies. Nothing is converted, stored or kept between calls.
 */
#include "transfer/config_fields.h"

#include "common/const.h"

#include <limits>

namespace polarune::app {

using json = nlohmann::ordered_json;

namespace {

enum class Kind { Int, Bool, Text, IntList };

// min and max bound the number of an Int row and each element of an IntList row, both ends
// included. Bool and Text rows leave them at 0, and their checks do not read them.
struct ConfigField {
  const char* key;
  Kind kind;
  long long min = 0;
  long long max = 0;
  // Text: the longest accepted in bytes; choices: the accepted texts ("" ends the list).
  std::size_t maxLength = 0;
  // A null first entry means that a text within maxLength passes whatever it says. Otherwise the
  // texts are read up to the first null.
  const char* choices[3] = {nullptr, nullptr, nullptr};
};

constexpr long long kTemperatureMax = 150;
constexpr long long kDifferenceMax = 50;

const ConfigField kFields[] = {
    {"startTemperatureOfDocMode", Kind::Int, 0, kTemperatureMax},
    {"endTemperatureOfDocMode", Kind::Int, 0, kTemperatureMax},
    {"docModeDifference", Kind::Int, 0, kDifferenceMax},
    {"startTemperatureOfEntertainmentMode", Kind::Int, 0, kTemperatureMax},
    {"endTemperatureOfEntertainmentMode", Kind::Int, 0, kTemperatureMax},
    {"entertainmentModeDifference", Kind::Int, 0, kDifferenceMax},
    {"startTemperatureOfExpertMode", Kind::Int, 0, kTemperatureMax},
    {"expertModeDifference", Kind::Int, 0, kDifferenceMax},
    {"blueAutoConnect", Kind::Bool},
    // A Bluetooth device name is at most 248 bytes.
    {"blueAutoConnectName", Kind::Text, 0, 0, 248},
    {"fanMode", Kind::Int, 0, 255},
    // -1: no kind chosen yet (a record read without one).
    {"modeIndex", Kind::Int, -1, 2},
    {"schemeIndex", Kind::Int, 0, Const::kSchemes - 1},
    {"langCode", Kind::Text, 0, 0, 8, {"zh", "en", nullptr}},
    {"fontCode", Kind::Text, 0, 0, 64},
    {"diffCtl", Kind::IntList, 0, kDifferenceMax},
    {"temperCtl", Kind::IntList, 0, kTemperatureMax},
    {"powerCtl", Kind::IntList, 0, 100},
    {"fanPowerCtl", Kind::IntList, 0, 100},
    {"waterPowerCtl", Kind::IntList, 0, 100},
    {"isAdvanced", Kind::Bool},
    {"manualControlIsAdvanced", Kind::Bool},
    {"waterScheme", Kind::Int, 0, Const::kSchemes - 1},
    {"fanScheme", Kind::Int, 0, Const::kSchemes - 1},
};

const ConfigField* find(const std::string& key) {
  for (const ConfigField& f : kFields) {
    if (key == f.key) return &f;
  }
  return nullptr;
}

std::string range(const ConfigField& f) {
  return "from " + std::to_string(f.min) + " to " + std::to_string(f.max);
}

// Takes JSON integers only: 3.0 is parsed as a float and gives nullopt. The unsigned case comes
// first because is_number_integer is true for unsigned values too, and reading 2^63 or more as a
// signed number would turn it negative.
std::optional<long long> wholeNumber(const json& v) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(n);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

}  // namespace

bool isConfigField(const std::string& key) { return find(key) != nullptr; }

std::optional<std::string> configFieldProblem(const std::string& key, const json& value) {
  const ConfigField* f = find(key);
  if (!f) return std::string("is not a setting of this version");
  // Null leaves the field to its reading fallback, as the record itself allows.
  if (value.is_null()) return std::nullopt;
  switch (f->kind) {
    case Kind::Bool:
      if (!value.is_boolean()) return std::string("must be true or false");
      return std::nullopt;
    case Kind::Int: {
      const auto n = wholeNumber(value);
      if (!n) return "must be a whole number " + range(*f);
      if (*n < f->min || *n > f->max) return "must lie " + range(*f);
      return std::nullopt;
    }
    case Kind::Text: {
      if (!value.is_string()) return std::string("must be a text");
      const auto& text = value.get_ref<const std::string&>();
      // The size counts bytes, not characters: a name of 100 characters at three UTF-8 bytes each
      // is 300 bytes long and is refused against a limit of 248.
      if (text.size() > f->maxLength) {
        return "must be at most " + std::to_string(f->maxLength) + " bytes long";
      }
      if (f->choices[0]) {
        std::string list;
        for (const char* c : f->choices) {
          if (!c) break;
          // The match is exact and minds case, so "EN" under langCode runs through the list and
          // gives "must be one of zh, en".
          if (text == c) return std::nullopt;
          list += (list.empty() ? "" : ", ") + std::string(c);
        }
        return "must be one of " + list;
      }
      return std::nullopt;
    }
    case Kind::IntList: {
      if (!value.is_array()) return std::string("must be a list of whole numbers");
      // Only the upper length is checked; a shorter or empty list passes.
      if (value.size() > static_cast<std::size_t>(Const::kColumns)) {
        return "must hold at most " + std::to_string(Const::kColumns) + " values";
      }
      for (std::size_t i = 0; i < value.size(); ++i) {
        const auto n = wholeNumber(value[i]);
        // A wrong type and a value out of range share one message, with positions counted from 1:
        // [10, 101] under powerCtl gives "value 2 must be a whole number from 0 to 100".
        if (!n || *n < f->min || *n > f->max) {
          return "value " + std::to_string(i + 1) + " must be a whole number " + range(*f);
        }
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace polarune::app
