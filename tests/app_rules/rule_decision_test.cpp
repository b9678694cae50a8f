// The rule decision on a hand-moved clock: each case is a run of moments; at each moment some
// conditions hold, the cooler is connected or not, the user may choose a mode by hand, and the
// decision must send exactly the mode named (or nothing) and leave the statuses named.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/rule_decision.h"

namespace polarune::app::rules {
namespace {

// Feeds scripted moments to decide() without waiting for real time, and compares the mode sent,
// the rule in force and the state of each rule. Two things carry over from one moment to the next
// in the table test: the RuleMemory handed to noteHandChoice() and decide(), and a simulated
// cooler mode that follows hand choices and sent modes. A moment therefore builds on the earlier
// ones of its case, so moving or dropping one can change what later ones must expect. Each case
// starts with fresh memory.
constexpr int kDocument = 1;
constexpr int kEntertainment = 2;
constexpr int kExpert = 3;
constexpr int kAutomatic = 4;

struct Moment {
  // The defaults let a row give only what matters to it: {3, {false}} means a connected cooler, no
  // hand choice, and no check of the rule in force or the states. An omitted expectSend is still
  // checked, and means that nothing may be sent.
  Moment(double at, std::vector<bool> holds, bool connected = true, std::optional<int> hand = {},
         std::optional<int> expectSend = {}, int expectInForce = -2, std::string expectStates = "")
      : at(at),
        holds(std::move(holds)),
        connected(connected),
        hand(hand),
        expectSend(expectSend),
        expectInForce(expectInForce),
        expectStates(std::move(expectStates)) {}
  double at;                      // seconds after the start
  std::vector<bool> holds;        // per rule
  bool connected;                 // a cooler is connected
  std::optional<int> hand;        // a mode chosen by hand just before this moment
  std::optional<int> expectSend;  // the mode sent at this moment
  // -1 expects that no rule is in force and 0 or more is an index into the case's rules, which
  // leaves -2 free to mean that the check is skipped.
  int expectInForce;              // -2: not checked
  std::string expectStates;       // one letter per rule: o off, b broken, n not holding,
                                  // h holds, s settling, F in force, O overridden
};

// The order of the rules is their priority: with "night" listed before "game" and both settled,
// "night" is the one in force.
struct Case {
  const char* name;
  std::vector<Rule> rules;
  int settleSeconds;
  std::optional<int> startMode;  // the cooler's mode before any rule
  std::vector<Moment> moments;
};

Rule rule(const char* name, int mode, bool enabled = true) {
  Rule r;
  r.name = name;
  r.mode = mode;
  r.enabled = enabled;
  r.condition.kind = ConditionKind::Program;
  r.condition.programs = {name};
  return r;
}

// Disabled as well as broken, yet the table expects 'b' for it and not 'o': a broken rule must
// report that it is broken even when it is switched off.
Rule broken(const char* name) {
  Rule r = rule(name, kDocument, false);
  r.brokenReason = "unknown condition";
  return r;
}

char letter(RuleState s) {
  switch (s) {
    case RuleState::Off:
      return 'o';
    case RuleState::Broken:
      return 'b';
    case RuleState::NotHolding:
      return 'n';
    case RuleState::Holds:
      return 'h';
    case RuleState::Settling:
      return 's';
    case RuleState::InForce:
      return 'F';
    case RuleState::Overridden:
      return 'O';
  }
  // Reached only by a value outside the listed states. '?' is used in no expected string, so such
  // a state fails the comparison.
  return '?';
}

// In the first case the condition starts at 1 s with a settle time of 5 s. At 5.9 s only 4.9 s
// have passed and the rule still settles; at 6 s it comes into force and kExpert is sent. The
// condition ends at 9 s, but the rule stays in force until 14 s, when the earlier mode kDocument
// is sent back. The end of a condition is thus held back by the same settle time as its start.
const std::vector<Case> kCases = {
    {"a rule switches only after the settle time and its end switches back",
     {rule("game", kExpert)},
     5,
     kDocument,
     {{0, {false}, true, {}, {}, -1, "n"},
      {1, {true}, true, {}, {}, -1, "s"},
      {5.9, {true}, true, {}, {}, -1, "s"},
      {6, {true}, true, {}, kExpert, 0, "F"},
      {7.5, {true}, true, {}, {}, 0, "F"},
      {9, {false}, true, {}, {}, 0, "F"},
      {14, {false}, true, {}, kDocument, -1, "n"}}},
    {"a condition shorter than the settle time switches nothing",
     {rule("game", kExpert)},
     5,
     kDocument,
     {{0, {true}},
      {3, {false}},
      {4.5, {true}},
      {6, {false}},
      {20, {false}, true, {}, {}, -1, "n"}}},
    {"a flapping condition restarts the settle clock each time",
     {rule("game", kExpert)},
     5,
     kDocument,
     {{0, {true}},
      {4, {false}},
      {5, {true}},
      {9.9, {true}, true, {}, {}, -1, "s"},
      {10, {true}, true, {}, kExpert, 0, "F"}}},
    {"settle time 0 switches on the tick that sees the condition",
     {rule("game", kExpert)},
     0,
     kDocument,
     {{0, {false}},
      {1.5, {true}, true, {}, kExpert, 0, "F"},
      {3, {false}, true, {}, kDocument, -1, "n"}}},
    {"the first enabled rule that holds wins; off and broken rules never do",
     {rule("off", kEntertainment, false), broken("bad"), rule("night", kDocument),
      rule("game", kExpert)},
     0,
     kAutomatic,
     {{0, {true, true, false, true}, true, {}, kExpert, 3, "obnF"},
      {1.5, {true, true, true, true}, true, {}, kDocument, 2, "obFh"},
      {3, {true, true, false, true}, true, {}, kExpert, 3, "obnF"},
      {4.5, {false, false, false, false}, true, {}, kAutomatic, -1, "obnn"}}},
    {"a second rule starting while one is in force settles before it takes over",
     {rule("night", kDocument), rule("game", kExpert)},
     5,
     kAutomatic,
     {{0, {false, true}},
      {5, {false, true}, true, {}, kExpert, 1, "nF"},
      {6, {true, true}, true, {}, {}, 1, "sF"},
      {11, {true, true}, true, {}, kDocument, 0, "Fh"}}},
    {"a hand-chosen mode wins until the rule's condition ends, and stays after it",
     {rule("game", kExpert)},
     0,
     kDocument,
     {{0, {true}, true, {}, kExpert, 0, "F"},
      {1.5, {true}, true, kEntertainment, {}, -1, "O"},
      {3, {true}, true, {}, {}, -1, "O"},
      {4.5, {false}, true, {}, {}, -1, "n"},
      {6, {true}, true, {}, kExpert, 0, "F"},
      {7.5, {false}, true, {}, kEntertainment, -1, "n"}}},
    {"a hand-chosen mode gives way when another rule starts",
     {rule("night", kDocument), rule("game", kExpert)},
     0,
     kAutomatic,
     {{0, {false, true}, true, {}, kExpert, 1, "nF"},
      {1.5, {false, true}, true, kEntertainment, {}, -1, "nO"},
      {3, {true, true}, true, {}, kDocument, 0, "Fh"}}},
    {"a hand choice with no rule in force is the mode to go back to",
     {rule("game", kExpert)},
     0,
     kDocument,
     {{0, {false}},
      {1.5, {false}, true, kAutomatic},
      {3, {true}, true, {}, kExpert},
      {4.5, {false}, true, {}, kAutomatic}}},
    {"nothing is sent without a cooler; on connect the rule in force is sent once",
     {rule("game", kExpert)},
     5,
     std::nullopt,
     {{0, {true}, false},
      {6, {true}, false, {}, {}, 0, "F"},
      {7.5, {true}, false},
      {9, {true}, true, {}, kExpert, 0, "F"},
      {10.5, {true}, true, {}, {}},
      {12, {true}, false},
      {13.5, {true}, true, {}, kExpert}}},
    {"no mode known to go back to: nothing is sent when the rule ends",
     {rule("game", kExpert)},
     0,
     std::nullopt,
     {{0, {true}, true, {}, kExpert, 0}, {1.5, {false}, true, {}, {}, -1, "n"}}},
    {"an overridden rule is not sent again on reconnect",
     {rule("game", kExpert)},
     0,
     kDocument,
     {{0, {true}, true, {}, kExpert},
      {1.5, {true}, true, kDocument, {}, -1, "O"},
      {3, {true}, false},
      {4.5, {true}, true, {}, {}, -1, "O"}}},
};

TEST(RuleDecision, TableOnAHandMovedClock) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RuleMemory memory;
    const Clock::time_point start{};
    std::optional<int> coolerMode = c.startMode;
    for (const Moment& m : c.moments) {
      SCOPED_TRACE("at " + std::to_string(m.at) + " s");
      if (m.hand) {
        // The choice must be noted before decide() runs, so that the same moment already shows the
        // rule as overridden. The simulated cooler takes the new mode at once, as if the user had
        // set it there.
        noteHandChoice(memory, *m.hand);
        coolerMode = *m.hand;
      }
      // Moments become whole milliseconds after a fixed start, so 1.5 is 1500 ms and the result
      // does not depend on how fast the test runs.
      const auto now = start + std::chrono::milliseconds(static_cast<long long>(m.at * 1000));
      // While disconnected the mode is passed as unknown, but coolerMode keeps its value and is
      // shown again on reconnect.
      const RuleDecision d = decide({c.rules, m.holds, now, std::chrono::seconds(c.settleSeconds),
                                     m.connected, m.connected ? coolerMode : std::nullopt},
                                    memory);
      EXPECT_EQ(d.send, m.expectSend);
      // The cooler obeys what was sent, so the next moment sees that mode as the current one. A
      // second send of the same mode would then fail on a row that expects none.
      if (d.send) coolerMode = *d.send;
      if (m.expectInForce != -2) {
        EXPECT_EQ(d.inForce, m.expectInForce);
      }
      if (!m.expectStates.empty()) {
        std::string states;
        // Letters follow the order of the statuses, so a missing or extra status fails the
        // comparison too, not just a wrong state.
        for (const RuleStatus& s : d.statuses) states += letter(s.state);
        EXPECT_EQ(states, m.expectStates);
      }
    }
  }
}

TEST(RuleDecision, SettlingCountsWholeSecondsDown) {
  const std::vector<Rule> rules = {rule("game", kExpert)};
  RuleMemory memory;
  const Clock::time_point start{};
  const std::vector<bool> holds = {true};
  const std::vector<std::pair<double, int>> expected = {{0, 5}, {1.5, 4}, {2, 3}, {4.9, 1}};
  for (const auto& [at, left] : expected) {
    const auto now = start + std::chrono::milliseconds(static_cast<long long>(at * 1000));
    const RuleDecision d =
        decide({rules, holds, now, std::chrono::seconds(5), true, kDocument}, memory);
    ASSERT_EQ(d.statuses[0].state, RuleState::Settling) << at;
    EXPECT_EQ(d.statuses[0].secondsLeft, left) << at;
  }
}

}  // namespace
}  // namespace polarune::app::rules
