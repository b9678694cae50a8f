// What a hand-edited settings file may hold, and the typed values the page refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/rule_settings.h"

namespace polarune::app::rules {
namespace {

// Checks the two ways rules come in, as the text of a settings list and as values typed on the
// page, and then the time windows that such rules describe. A list is parsed into usable and
// broken rules while a callback collects the reported lines, and is then written out and parsed
// again to see that nothing changed. Typed values go straight to the small parsers and to
// validate(), which returns a message for a refused rule and nothing for a good one.
struct ListCase {
  const char* name;
  std::string text;
  std::vector<std::string> rules;  // name, with "!" in front when broken
  std::size_t lines;               // lines reported
};

TEST(RuleSettings, HandEditedListsKeepTheUsableRules) {
  // A fault in the text as a whole gives no rules and one line, while a fault in one entry costs
  // only that entry. In the last case 12 of the 14 entries are broken, hence 12 lines. Broken
  // entries stay in the list at their place, and one without a usable name is called by its
  // position counted from 1, so the bare 42 becomes "#10".
  const std::vector<ListCase> cases = {
      {"empty", "", {}, 0},
      {"not json", "[{", {}, 1},
      {"not a list", R"({"name": "x"})", {}, 1},
      {"too deep", std::string(20, '[') + std::string(20, ']'), {}, 1},
      {"one of each condition",
       R"([{"name": "Game", "mode": "expert", "when": {"programs": ["steam", "x"]}},
           {"name": "Quiet", "enabled": false, "mode": "document",
            "when": {"profile": "power-saver"}},
           {"name": "Night", "mode": "standby",
            "when": {"time": {"from": "22:00", "to": "7:00", "days": ["sat", "sun"]}}}])",
       {"Game", "Quiet", "Night"},
       0},
      {"unknown condition, broken fields and a duplicate among good ones",
       R"([{"name": "A", "mode": "expert", "when": {"battery": 20}},
           {"name": "B", "mode": "expert", "when": {"programs": ["steam"]}},
           {"name": "B", "mode": "document", "when": {"programs": ["x"]}},
           {"name": "C", "mode": "turbo", "when": {"programs": ["x"]}},
           {"name": "D", "mode": "expert", "when": {"time": {"from": "25:00", "to": "07:00"}}},
           {"name": "E", "mode": "expert", "when": {"programs": []}},
           {"name": "F", "mode": "expert", "when": {"programs": ["a/b"]}},
           {"name": "G", "mode": "expert", "when": {"profile": "turbo"}},
           {"mode": "expert", "when": {"profile": "balanced"}},
           42,
           {"name": "H", "mode": "expert", "when": {"profile": "balanced", "programs": ["x"]}},
           {"name": "I", "enabled": "yes", "mode": "expert", "when": {"profile": "balanced"}},
           {"name": "J", "mode": "expert", "when": {"time": {"from": "08:00", "to": "08:00"}}},
           {"name": "K", "mode": "automatic", "when": {"profile": "performance"}}])",
       {"!A", "B", "!B", "!C", "!D", "!E", "!F", "!G", "!#9", "!#10", "!H", "!I", "!J", "K"},
       12},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    const auto rules =
        RuleSettings::parseList(c.text, [&](const std::string& l) { lines.push_back(l); });
    std::vector<std::string> names;
    for (const Rule& r : rules) names.push_back((r.broken() ? "!" : "") + r.name);
    EXPECT_EQ(names, c.rules);
    EXPECT_EQ(lines.size(), c.lines);
    // A report must stay on one line even when the settings text it is about spans several.
    for (const std::string& l : lines) EXPECT_EQ(l.find('\n'), std::string::npos) << l;
    // Written back, the good rules read the same and the broken ones keep their text.
    if (!rules.empty()) {
      std::vector<std::string> again;
      // Reports are dropped here, since the broken rules are read a second time. The comparison
      // goes in order, so it also fails if writing moves a rule.
      for (const Rule& r : RuleSettings::parseList(RuleSettings::listText(rules), [](auto&) {})) {
        again.push_back((r.broken() ? "!" : "") + r.name);
      }
      EXPECT_EQ(again, c.rules);
    }
  }
}

TEST(RuleSettings, ConditionsReadBackAsWritten) {
  const auto rules = RuleSettings::parseList(
      R"([{"name": "Night", "mode": "standby",
           "when": {"time": {"from": "22:30", "to": "07:05", "days": ["fri", "sat"]}}}])",
      [](auto&) {});
  // Stops the test here on a wrong count, because the lines below index rules[0].
  ASSERT_EQ(rules.size(), 1u);
  const Condition& c = rules[0].condition;
  EXPECT_EQ(c.kind, ConditionKind::Time);
  // Times are kept as minutes after midnight: 22:30 is 1350 and 07:05 is 425. An end smaller than
  // the start means that the window runs past midnight.
  EXPECT_EQ(c.fromMinute, 22 * 60 + 30);
  EXPECT_EQ(c.toMinute, 7 * 60 + 5);
  // One bit per weekday with Monday as bit 0, so Friday is bit 4 and Saturday bit 5.
  EXPECT_EQ(c.days, (1U << 4) | (1U << 5));
  EXPECT_EQ(rules[0].mode, 8);
  EXPECT_EQ(conditionText(rules[0]), "time 22:30-07:05 fri sat");
}

TEST(RuleSettings, TypedValues) {
  struct Clock {
    const char* text;
    std::optional<int> minute;
  };
  // The hour may have one or two digits but the minutes need exactly two, and nothing may follow
  // them, not even a space. The largest accepted value is 23 * 60 + 59 = 1439.
  for (const Clock& c : std::vector<Clock>{{"7:05", 425},
                                           {"07:05", 425},
                                           {"23:59", 1439},
                                           {"0:00", 0},
                                           {"24:00", std::nullopt},
                                           {"12:60", std::nullopt},
                                           {"12:5", std::nullopt},
                                           {"1205", std::nullopt},
                                           {"12:05 ", std::nullopt},
                                           {"", std::nullopt},
                                           {"-1:00", std::nullopt}}) {
    EXPECT_EQ(parseClockTime(c.text), c.minute) << c.text;
  }
  // Both ends of the range, 0 and 600, are accepted. A unit or an empty text is refused rather
  // than read as a number.
  EXPECT_EQ(parseSettleSeconds("0"), 0);
  EXPECT_EQ(parseSettleSeconds("600"), 600);
  EXPECT_EQ(parseSettleSeconds("601"), std::nullopt);
  EXPECT_EQ(parseSettleSeconds("-1"), std::nullopt);
  EXPECT_EQ(parseSettleSeconds("5s"), std::nullopt);
  EXPECT_EQ(parseSettleSeconds(""), std::nullopt);
  // Commas and spaces both separate names, and a run of them yields no empty name.
  EXPECT_EQ(splitPrograms(" steam, blender  x,,y "),
            (std::vector<std::string>{"steam", "blender", "x", "y"}));

  // The same rule is changed step by step, with one fault at a time, so that each refusal can have
  // only one cause.
  Rule r;
  r.name = "";
  r.condition.programs = {"x"};
  EXPECT_EQ(validate(r)->key, "规则需要名称");
  r.name = "ok";
  r.condition.programs = {};
  EXPECT_EQ(validate(r)->key, "请输入至少一个程序名");
  // A program is given as a bare name, so one with a path in it is refused.
  r.condition.programs = {"../x"};
  EXPECT_TRUE(validate(r).has_value());
  r.condition.programs = {"steam"};
  EXPECT_FALSE(validate(r).has_value());
  // The programs are valid again by now, so it is the length of 41 characters that is refused.
  r.name = std::string(41, 'n');
  EXPECT_TRUE(validate(r).has_value());
}

// For a window past midnight, the evening part is checked against today's bit and the morning part
// against yesterday's. With 22:00 to 7:00 on Friday, Saturday (5) at 6:00 holds through bit 4,
// while Friday at 6:00 would need Thursday's bit. For Monday (0) the day before is Sunday, bit 6,
// so the step back has to wrap.
TEST(RuleSettings, TimeWindows) {
  struct Case {
    int from, to;
    unsigned days;
    int weekday, minute;
    bool holds;
  };
  const unsigned kFriday = 1U << 4;
  const std::vector<Case> cases = {
      {8 * 60, 17 * 60, 0x7f, 2, 8 * 60, true},       // start included
      {8 * 60, 17 * 60, 0x7f, 2, 17 * 60, false},     // end excluded
      {8 * 60, 17 * 60, kFriday, 3, 9 * 60, false},   // Thursday: not chosen
      {22 * 60, 7 * 60, kFriday, 4, 23 * 60, true},   // Friday evening
      {22 * 60, 7 * 60, kFriday, 5, 6 * 60, true},    // Saturday morning belongs to Friday
      {22 * 60, 7 * 60, kFriday, 4, 6 * 60, false},   // Friday morning belongs to Thursday
      {22 * 60, 7 * 60, kFriday, 5, 23 * 60, false},  // Saturday evening: not chosen
      {22 * 60, 7 * 60, 1U << 6, 0, 1 * 60, true},    // Monday morning after Sunday
      {22 * 60, 7 * 60, 0x7f, 3, 12 * 60, false},     // midday
  };
  for (const Case& c : cases) {
    Condition cond;
    cond.kind = ConditionKind::Time;
    cond.fromMinute = c.from;
    cond.toMinute = c.to;
    cond.days = c.days;
    EXPECT_EQ(timeWindowHolds(cond, c.weekday, c.minute), c.holds)
        << c.from << "-" << c.to << " day " << c.weekday << " minute " << c.minute;
  }
}

}  // namespace
}  // namespace polarune::app::rules
