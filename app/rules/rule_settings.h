#pragma once
// The rules as the preference store keeps them, outside "KConfig": "rules/list" holds a JSON
// array (one object per rule, in order) and "rules/settleSeconds" the settle time.
//
//   {"name": "Night", "enabled": true, "mode": "document",
//    "when": {"time": {"from": "22:00", "to": "07:00", "days": ["mon", "tue"]}}}
//   "when": {"programs": ["steam", "blender"]}    "when": {"profile": "power-saver"}
//
// A hand-edited file may hold anything: an entry that is not a usable rule (an unknown
// condition, a missing field, a second rule of the same name) is kept as a broken rule with
// its reason and its text, and one line says so; the others work.
#include <functional>
#include <string>
#include <vector>

#include "rules/rule.h"

namespace polarune::app {
class PreferenceStore;
}

namespace polarune::app::rules {

inline constexpr int kDefaultSettleSeconds = 5;
inline constexpr int kMaxSettleSeconds = 600;
// A list text longer than this is not read at all (a hand-edited file gone wrong).
inline constexpr std::size_t kMaxListBytes = 256 * 1024;

struct RuleSettings {
  std::vector<Rule> rules;
  int settleSeconds = kDefaultSettleSeconds;

  static constexpr const char* kListKey = "rules/list";
  static constexpr const char* kSettleKey = "rules/settleSeconds";

  // From the JSON text of "rules/list"; each entry it cannot use costs one line to `report`.
  static std::vector<Rule> parseList(const std::string& text,
                                     const std::function<void(const std::string&)>& report);
  static std::string listText(const std::vector<Rule>& rules);

  // nullptr or absent keys: no rules, the default settle time.
  static RuleSettings load(const PreferenceStore* store,
                           const std::function<void(const std::string&)>& report);
  bool save(PreferenceStore* store) const;
};

// "12" -> 12 when it lies in 0..600; nullopt otherwise.
std::optional<int> parseSettleSeconds(const std::string& text);

}  // namespace polarune::app::rules
