/*
 * Turns the stored JSON text of the rules into Rule values and back. load() fetches the two keys
 * from the store, and parseList() checks size, nesting and shape before it hands the entries to
 * ruleOf(). An exception from there becomes a broken rule at the same place in the list. save()
 * goes the other way through listText(), which writes usable rules with entryOf() and broken ones
 * from their kept text. Order therefore survives a load and a save, and one bad entry does not
 * cost the others.
 */
#include "rules/rule_settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "common/storage_manager.h"

namespace polarune::app::rules {

namespace {

using nlohmann::json;

constexpr const auto& kDays = kDayNames;

// The rule of one entry; throws std::runtime_error with the reason when it is not usable.
Rule ruleOf(const json& entry) {
  // The checks below rely on fail() throwing, because the code after them dereferences the
  // iterator or pointer just tested. parseList() catches the exception and keeps its text as the
  // broken rule's reason.
  auto fail = [](const std::string& why) { throw std::runtime_error(why); };
  if (!entry.is_object()) fail("not an object");
  Rule r;
  const auto name = entry.find("name");
  if (name == entry.end() || !name->is_string()) fail("no name");
  r.name = name->get<std::string>();
  if (const auto on = entry.find("enabled"); on != entry.end()) {
    if (!on->is_boolean()) fail("\"enabled\" is not true or false");
    r.enabled = on->get<bool>();
  }
  const auto mode = entry.find("mode");
  if (mode == entry.end() || !mode->is_string()) fail("no mode");
  const CoolerMode* m = modeByName(mode->get<std::string>());
  if (!m) fail("unknown mode \"" + mode->get<std::string>() + "\"");
  r.mode = m->number;
  const auto when = entry.find("when");
  if (when == entry.end() || !when->is_object() || when->size() != 1) {
    fail("\"when\" must hold exactly one condition");
  }
  Condition& c = r.condition;
  const std::string kind = when->begin().key();
  const json& value = when->begin().value();
  if (kind == "programs") {
    c.kind = ConditionKind::Program;
    if (!value.is_array()) fail("\"programs\" is not a list");
    for (const json& p : value) {
      if (!p.is_string()) fail("a program name is not text");
      c.programs.push_back(p.get<std::string>());
    }
  } else if (kind == "profile") {
    c.kind = ConditionKind::PowerProfile;
    if (!value.is_string()) fail("\"profile\" is not text");
    c.profile = value.get<std::string>();
  } else if (kind == "time") {
    c.kind = ConditionKind::Time;
    if (!value.is_object()) fail("\"time\" is not an object");
    for (const char* end : {"from", "to"}) {
      const auto t = value.find(end);
      const auto minute =
          t != value.end() && t->is_string() ? parseClockTime(t->get<std::string>()) : std::nullopt;
      if (!minute) fail(std::string("\"") + end + "\" is not a clock time");
      (std::string(end) == "from" ? c.fromMinute : c.toMinute) = *minute;
    }
    if (const auto days = value.find("days"); days != value.end()) {
      if (!days->is_array()) fail("\"days\" is not a list");
      // A given list replaces the default days, so the mask starts empty; without the key the
      // default stands. The day at position 2 of kDays sets bit 2, which adds 4, and a day named
      // twice sets the same bit again.
      c.days = 0;
      for (const json& d : *days) {
        const auto* found = d.is_string()
                                ? std::find(kDays.begin(), kDays.end(), d.get<std::string>())
                                : kDays.end();
        if (found == kDays.end()) fail("unknown day " + d.dump());
        c.days |= 1U << (found - kDays.begin());
      }
    }
  } else {
    fail("unknown condition \"" + kind + "\"");
  }
  // Runs last because it judges the finished rule; the checks above look at the shape of the JSON
  // and the names in it.
  if (const auto refusal = validate(r)) fail("not a usable rule (" + refusal->key + ")");
  return r;
}

// The inverse of ruleOf() for a usable rule, so a field added to one must be added to the other. A
// mode number without a known name is written as "document".
json entryOf(const Rule& r) {
  json when;
  const Condition& c = r.condition;
  switch (c.kind) {
    case ConditionKind::Program:
      when["programs"] = c.programs;
      break;
    case ConditionKind::PowerProfile:
      when["profile"] = c.profile;
      break;
    case ConditionKind::Time: {
      json days = json::array();
      for (std::size_t d = 0; d < kDays.size(); ++d) {
        if ((c.days >> d) & 1U) days.push_back(kDays[d]);
      }
      when["time"] = {
          {"from", clockText(c.fromMinute)}, {"to", clockText(c.toMinute)}, {"days", days}};
      break;
    }
  }
  const CoolerMode* m = modeByNumber(r.mode);
  return {
      {"name", r.name}, {"enabled", r.enabled}, {"mode", m ? m->name : "document"}, {"when", when}};
}

// How deeply lists and objects nest in `text`, strings skipped; checked before parsing so a
// hand-edited file of brackets cannot exhaust anything.
std::size_t nesting(const std::string& text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (inString) {
      // An escaped character cannot end the string, so it is stepped over: in "a\"]" the inner
      // quote and the bracket both stay part of the text.
      if (ch == '\\') {
        ++i;
      } else if (ch == '"') {
        inString = false;
      }
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      // The guard on the closing branch matters because depth is unsigned: a stray "]" at depth 0
      // would otherwise wrap it to a huge number.
      deepest = std::max(deepest, ++depth);
    } else if ((ch == ']' || ch == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// The deepest usable rule reaches 5: the list, the entry, "when", "time" and "days".
constexpr std::size_t kMaxNesting = 8;

}  // namespace

std::vector<Rule> RuleSettings::parseList(const std::string& text,
                                          const std::function<void(const std::string&)>& report) {
  std::vector<Rule> rules;
  if (text.empty()) return rules;
  if (text.size() > kMaxListBytes) {
    report("rules: the stored list is larger than " + std::to_string(kMaxListBytes) +
           " bytes; no rules are used");
    return rules;
  }
  if (nesting(text) > kMaxNesting) {
    report("rules: the stored list nests deeper than " + std::to_string(kMaxNesting) +
           " levels; no rules are used");
    return rules;
  }
  json list;
  try {
    list = json::parse(text);
  } catch (const json::exception&) {
    report("rules: the stored list is not JSON; no rules are used");
    return rules;
  }
  if (!list.is_array()) {
    report("rules: the stored list is not a JSON list; no rules are used");
    return rules;
  }
  std::set<std::string> names;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& entry = list[i];
    Rule r;
    try {
      // Broken entries count towards the limit too, since they are in the same vector. Entries
      // past it are kept as broken rules, not dropped, so saving still writes them.
      if (rules.size() >= kMaxRules) throw std::runtime_error("more than 50 rules");
      r = ruleOf(entry);
      // Only names of entries that passed ruleOf() are recorded, so a broken entry does not block
      // a later usable rule of the same name. Of two usable ones the first wins.
      if (!names.insert(r.name).second) throw std::runtime_error("a second rule of this name");
    } catch (const std::exception& e) {
      Rule broken;
      broken.enabled = false;
      // The entry may be a number or a list, which has no fields to look up; it is then named by
      // its place, "#3" for the third. A long name is cut here, but rawText keeps the entry whole.
      const auto name = entry.is_object() ? entry.find("name") : entry.end();
      broken.name = entry.is_object() && name != entry.end() && name->is_string()
                        ? name->get<std::string>().substr(0, kMaxNameLength * 4)
                        : "#" + std::to_string(i + 1);
      broken.brokenReason = e.what();
      broken.rawText = entry.dump();
      report("rules: rule " + std::to_string(i + 1) + " (" + broken.name +
             ") is skipped: " + broken.brokenReason);
      rules.push_back(std::move(broken));
      continue;
    }
    rules.push_back(std::move(r));
  }
  return rules;
}

// rawText came from dump(), so it parses again. The values of a broken entry survive, while its
// spacing and key order may change because the text is written anew.
std::string RuleSettings::listText(const std::vector<Rule>& rules) {
  json list = json::array();
  for (const Rule& r : rules) {
    if (r.broken()) {
      // Kept as the file had it, so a slip of the editor's hand is not lost by saving.
      list.push_back(json::parse(r.rawText, nullptr, false));
    } else {
      list.push_back(entryOf(r));
    }
  }
  return list.dump(1);
}

RuleSettings RuleSettings::load(const PreferenceStore* store,
                                const std::function<void(const std::string&)>& report) {
  RuleSettings s;
  if (!store) return s;
  s.rules = parseList(store->getString(kListKey).value_or(""), report);
  const auto settle = store->getString(kSettleKey);
  // An absent or empty value keeps the default silently; only text that fails to parse is
  // reported, cut to 40 bytes to keep the line short.
  if (settle && !settle->empty()) {
    if (const auto seconds = parseSettleSeconds(*settle)) {
      s.settleSeconds = *seconds;
    } else {
      report("rules: settle time \"" + settle->substr(0, 40) + "\" is not 0..600 seconds; using " +
             std::to_string(kDefaultSettleSeconds));
    }
  }
  return s;
}

bool RuleSettings::save(PreferenceStore* store) const {
  if (!store) return false;
  bool stored = true;
  // Folds both answers into one, so a success for the second key cannot hide a failure of the
  // first.
  auto note = [&stored](bool ok) { stored = stored && ok; };
  store->setString(kListKey, listText(rules), note);
  store->setString(kSettleKey, std::to_string(settleSeconds), note);
  return stored;
}

std::optional<int> parseSettleSeconds(const std::string& text) {
  // Three digits give at most 999, so the sum below cannot overflow. "007" gives 7, while "601",
  // "+5" and " 5" are refused.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  if (value > kMaxSettleSeconds) return std::nullopt;
  return value;
}

}  // namespace polarune::app::rules
